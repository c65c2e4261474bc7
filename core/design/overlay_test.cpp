/*
 * Tests the JSON form of widget lists and design links, the small overlay operations, the error
 * texts and validate_overlay. The helpers widgets and check turn a result or its error into one
 * string, so a good and a bad case are compared the same way. The validation tests start from
 * canvas, an overlay that passes, and break one thing at a time, or several to show which failure
 * is reported first.
 */
#include "core/design/overlay.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

std::string widgets(std::string_view text) {
  auto r = widget_list_from_json(text);
  if (r) return json::to_text(*r);
  const std::string e = json::to_text(r.error());
  // Cuts off the position, so the tests depend on the message alone; without that marker find
  // gives npos and substr keeps the whole text.
  return "error: " + e.substr(0, e.find(" at line "));
}

TEST(Widget, ListForm) {
  const std::string chat = R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":400,"h":600,"config":{}}])";
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":400,"h":600}])"), chat);
  // A widget may also be an array in field order; the fields after the sixth take their defaults.
  EXPECT_EQ(widgets(R"([["w1","chat",0,0,400,600]])"), chat);
  // Members at their defaults are left out when written, so this reads and writes back as the
  // plain chat widget.
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":400,"h":600,"opacity":1,"rotation":0,"locked":false}])"), chat);
  // A null config stays null instead of becoming {}, and the members come out in a fixed order
  // whatever the input's.
  EXPECT_EQ(widgets(R"([{"id":"a","kind":"layer","x":0,"y":0,"w":1,"h":1,"config":null,"opacity":0.5,"hidden":true,"rotation":-90}])"),
            R"([{"id":"a","kind":"layer","x":0,"y":0,"w":1,"h":1,"config":null,"hidden":true,"rotation":-90.0,"opacity":0.5}])");
  EXPECT_EQ(widgets("[]"), "[]");
  EXPECT_EQ(widgets("{}"), "error: invalid type: map, expected a sequence");
  EXPECT_EQ(widgets(R"([["w1","chat",0,0,400]])"), "error: invalid length 5, expected struct Widget with 11 elements");
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":10.5,"y":0,"w":1,"h":1}])"),
            "error: invalid type: floating point `10.5`, expected i32");
  // Above 2147483647, the largest 32-bit value, so it is refused rather than wrapped.
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":3000000000,"h":1}])"),
            "error: invalid value: integer `3000000000`, expected i32");
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":1}])"), "error: missing field `h`");
  // A defaulted member may be missing but not null.
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":1,"h":1,"locked":null}])"),
            "error: invalid type: null, expected a boolean");
  // Compares the first 31 characters, up to the comma; the rest of the message is left open.
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"Chat","x":0,"y":0,"w":1,"h":1}])").substr(0, 31), "error: unknown variant `Chat`, ");
  EXPECT_EQ(widgets(R"([] x)"), "error: trailing characters");
}

TEST(Overlay, DesignRefAndOperations) {
  EXPECT_EQ(json::to_text(*json::from_text<DesignRef>(R"({"scene":"main","id":"d1","x":1})")),
            R"({"id":"d1","scene":"main","branded":false,"follows":false})");
  // Column 16 is the closing brace, where it becomes clear that id is absent.
  EXPECT_EQ(json::to_text(json::from_text<DesignRef>(R"({"branded":true})").error()), "missing field `id` at line 1 column 16");
  EXPECT_FALSE(json::from_text<DesignRef>(R"({"id":"d","scene":"s","branded":1})"));
  // The two flags may be left out of the array form, the scene may not.
  EXPECT_TRUE(json::from_text<DesignRef>(R"(["d","s"])"));
  EXPECT_FALSE(json::from_text<DesignRef>(R"(["d"])"));

  Scene scene{"main", "Main", 1920, 1080, std::nullopt,
              {new_widget("a", WidgetKind::Layer, 0, 0, 10, 10, json::Value{{"type", "sound"}})}};
  Overlay o = scene_to_overlay(scene, "scene", DesignRef{"d1", "main", true, true});
  EXPECT_EQ(o.name, "Main");
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.widgets, scene.layers);
  EXPECT_TRUE(o.token.empty());
  EXPECT_TRUE(overlay_plays_sound(o));
  o.widgets[0].hidden = true;
  EXPECT_TRUE(overlay_plays_sound(o)) << "a hidden sound layer still plays";
  o.widgets[0].config["type"] = "brand";
  EXPECT_FALSE(overlay_plays_sound(o));
  EXPECT_FALSE(overlay_shows_mark(o)) << "a hidden mark is not shown";
  o.widgets[0].hidden = false;
  EXPECT_TRUE(overlay_shows_mark(o));

  // The design's own branded value is overwritten by the argument, and the style goes in as a
  // member of the config.
  WidgetContent design{WidgetKind::Goal, 640, 96, json::Value{{"goal", 5}, {"branded", "x"}}, json::Value{{"variant", "neon"}}};
  EXPECT_EQ(json::value_to_text(widget_config_from_design(design, "d9", false)),
            R"({"branded":false,"design_id":"d9","goal":5,"style":{"variant":"neon"}})");
  // An array has no members to set, so the config comes back unchanged.
  design.config = json::Value::array({1});
  EXPECT_EQ(json::value_to_text(widget_config_from_design(design, "d9", true)), "[1]");

  EXPECT_EQ(core_validation_error_fmt(overlay_error::BadCanvas{}), "the canvas must be between 320×180 and 7680×4320");
  EXPECT_EQ(core_validation_error_fmt(overlay_error::TooManyWidgets{}), "an overlay can hold at most 40 widgets");
  EXPECT_EQ(core_validation_error_fmt(overlay_error::LayerSettings{"design", "the design link is damaged"}),
            "layer 'design': the design link is damaged");
}

}  // namespace
}  // namespace corvalith::core

namespace corvalith::core {
namespace {

Overlay canvas(std::int32_t w = 1920, std::int32_t h = 1080) {
  Overlay o;
  o.id = "o1";
  o.name = "Main";
  o.width = w;
  o.height = h;
  return o;
}

std::string check(const Overlay& o) {
  auto e = validate_overlay(o);
  return e ? core_validation_error_fmt(*e) : "ok";
}

TEST(OverlayCheck, CanvasNameAndCount) {
  EXPECT_EQ(check(canvas(320, 180)), "ok");
  EXPECT_EQ(check(canvas(7680, 4320)), "ok");
  EXPECT_EQ(check(canvas(319, 180)), "the canvas must be between 320×180 and 7680×4320");
  EXPECT_EQ(check(canvas(320, 4321)), "the canvas must be between 320×180 and 7680×4320");
  Overlay o = canvas();
  // Spaces alone count as an empty name.
  o.name = "   ";
  EXPECT_EQ(check(o), "the name can't be empty or longer than 60 characters");
  o.name = std::string(61, 'n');
  EXPECT_EQ(check(o), "the name can't be empty or longer than 60 characters");
  o = canvas();
  for (int k = 0; k < 40; ++k) o.widgets.push_back(new_widget("w" + std::to_string(k), WidgetKind::Chat, 0, 0, 10, 10, json::Value::object()));
  EXPECT_EQ(check(o), "ok");
  // Widget 41 is also off the canvas, has no width and holds an array as its settings, yet the
  // count is reported, as it is checked before the widgets.
  o.widgets.push_back(new_widget("bad", WidgetKind::Chat, -5, 0, 0, 10, json::Value::array()));
  EXPECT_EQ(check(o), "an overlay can hold at most 40 widgets");
}

TEST(OverlayCheck, Widgets) {
  struct Case {
    Widget widget;
    std::string_view want;
  };
  auto w = [](WidgetKind k, std::int32_t x, std::int32_t width, json::Value config = json::Value::object()) {
    return new_widget("w", k, x, 0, width, 10, std::move(config));
  };
  Widget spun = w(WidgetKind::Chat, 0, 10);
  spun.rotation = 360.5f;
  Widget faded = w(WidgetKind::Chat, 0, 10);
  // NaN is neither below 0 nor above 1, so a check written as those two comparisons would let it
  // pass.
  faded.opacity = std::nanf("");
  Widget edge = w(WidgetKind::Chat, 0, 10);
  edge.rotation = -360;
  // Left edge plus width may equal 1920 but not exceed it, and two INT32_MAX values must not wrap
  // round into a fitting sum. The 70,000 letters exceed the limit of 65,536 bytes. A label's bad
  // style is reported as a widget error, unlike its bad source.
  const Case cases[] = {
      {w(WidgetKind::Chat, 0, 1920), "ok"},
      {w(WidgetKind::Chat, 1, 1920), "widget 'w' is outside the canvas or has no size"},
      {w(WidgetKind::Chat, 0, 0), "widget 'w' is outside the canvas or has no size"},
      {w(WidgetKind::Chat, INT32_MAX, INT32_MAX), "widget 'w' is outside the canvas or has no size"},
      {w(WidgetKind::Goal, 0, 10, json::Value::array()), "widget 'w': settings must be an object under 64 KB"},
      {w(WidgetKind::Goal, 0, 10, json::Value{{"x", std::string(70'000, 'a')}}), "widget 'w': settings must be an object under 64 KB"},
      {spun, "widget 'w': rotation must be -360 to 360 degrees and opacity 0 to 1"},
      {faded, "widget 'w': rotation must be -360 to 360 degrees and opacity 0 to 1"},
      {edge, "ok"},
      {w(WidgetKind::Layer, 0, 10, json::Value{{"type", "brand"}, {"style", 5}}), "ok"},
      {w(WidgetKind::Layer, 0, 10, json::Value{{"type", "image"}}), "layer 'w': config.media: pick a picture for this layer."},
      {w(WidgetKind::Label, 0, 10, json::Value{{"source", "nope"}}), "label 'w': config.source: unknown label source 'nope'."},
      {w(WidgetKind::Label, 0, 10, json::Value{{"source", "latest_sub"}, {"style", {{"variant", "Bad"}}}}),
       "widget 'w': config.style.variant: use a short name in lowercase letters."},
      {w(WidgetKind::Counter, 0, 10, json::Value{{"goal", 0}}), "widget 'w': config.goal: must be between 1 and 100000000, or empty for none."},
  };
  for (const auto& c : cases) {
    Overlay o = canvas();
    o.widgets = {c.widget};
    EXPECT_EQ(check(o), c.want) << json::to_text(c.widget);
  }
  // The repeat is reported even when it is also off the canvas.
  Overlay twice = canvas();
  twice.widgets = {w(WidgetKind::Chat, 0, 10), w(WidgetKind::Chat, -1, 0)};
  EXPECT_EQ(check(twice), "two widgets share the id 'w'");

  Overlay linked = canvas();
  // An empty scene key alone damages the link; the error reuses the layer form with 'design' as
  // the id.
  linked.design = DesignRef{"d", "", false, false};
  EXPECT_EQ(check(linked), "layer 'design': the design link is damaged");
  linked.design->scene = "main";
  EXPECT_EQ(check(linked), "ok");
}

}  // namespace
}  // namespace corvalith::core
