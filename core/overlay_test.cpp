/*
 * Checks the JSON form of widgets and design links, and the helpers that work on a finished
 * overlay. Widget cases go from text to parsed list and back to text, so one comparison covers
 * both reading and writing. The second test builds a scene, turns it into an overlay and then
 * edits that overlay's single layer step by step, so its later expectations depend on the earlier
 * edits.
 */
#include "core/overlay.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Returns the list written back as JSON, or the error without its position. When the message has
// no " at line ", find gives npos and substr keeps the whole text.
std::string widgets(std::string_view text) {
  auto r = widget_list_from_json(text);
  if (r) return json::to_text(*r);
  const std::string e = json::to_text(r.error());
  return "error: " + e.substr(0, e.find(" at line "));
}

TEST(Widget, ListForm) {
  const std::string chat = R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":400,"h":600,"config":{}}])";
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":400,"h":600}])"), chat);
  // The array form is positional: the six leading values are enough and the rest take their
  // defaults.
  EXPECT_EQ(widgets(R"([["w1","chat",0,0,400,600]])"), chat);
  // Opacity, rotation and locked are left out on writing when they hold their defaults, whereas
  // config is written as {} even if it was absent.
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":400,"h":600,"opacity":1,"rotation":0,"locked":false}])"), chat);
  // An explicit null config stays null instead of becoming {}, and the output follows the record's
  // member order, not the input's.
  EXPECT_EQ(widgets(R"([{"id":"a","kind":"layer","x":0,"y":0,"w":1,"h":1,"config":null,"opacity":0.5,"hidden":true,"rotation":-90}])"),
            R"([{"id":"a","kind":"layer","x":0,"y":0,"w":1,"h":1,"config":null,"hidden":true,"rotation":-90.0,"opacity":0.5}])");
  EXPECT_EQ(widgets("[]"), "[]");
  EXPECT_EQ(widgets("{}"), "error: invalid type: map, expected a sequence");
  EXPECT_EQ(widgets(R"([["w1","chat",0,0,400]])"), "error: invalid length 5, expected struct Widget with 11 elements");
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":10.5,"y":0,"w":1,"h":1}])"),
            "error: invalid type: floating point `10.5`, expected i32");
  // 3000000000 is above the 32-bit signed maximum of 2147483647, so it is refused rather than
  // wrapped.
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":3000000000,"h":1}])"),
            "error: invalid value: integer `3000000000`, expected i32");
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":1}])"), "error: missing field `h`");
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"chat","x":0,"y":0,"w":1,"h":1,"locked":null}])"),
            "error: invalid type: null, expected a boolean");
  // The first 31 characters end just after the quoted variant and its comma, so the test does not
  // depend on the text that follows.
  EXPECT_EQ(widgets(R"([{"id":"w1","kind":"Chat","x":0,"y":0,"w":1,"h":1}])").substr(0, 31), "error: unknown variant `Chat`, ");
  EXPECT_EQ(widgets(R"([] x)"), "error: trailing characters");
}

TEST(Overlay, DesignRefAndOperations) {
  EXPECT_EQ(json::to_text(*json::from_text<DesignRef>(R"({"scene":"main","id":"d1","x":1})")),
            R"({"id":"d1","scene":"main","branded":false,"follows":false})");
  // Column 16 is the closing brace: the missing id is known only once the object ends.
  EXPECT_EQ(json::to_text(json::from_text<DesignRef>(R"({"branded":true})").error()), "missing field `id` at line 1 column 16");
  EXPECT_FALSE(json::from_text<DesignRef>(R"({"id":"d","scene":"s","branded":1})"));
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
  // The layer is still hidden here, so changing its type ends the sound without showing the mark.
  o.widgets[0].config["type"] = "brand";
  EXPECT_FALSE(overlay_plays_sound(o));
  EXPECT_FALSE(overlay_shows_mark(o)) << "a hidden mark is not shown";
  o.widgets[0].hidden = false;
  EXPECT_TRUE(overlay_shows_mark(o));

  // The design's own "branded" value "x" is replaced by the boolean argument, and the style is
  // nested under "style".
  WidgetContent design{WidgetKind::Goal, 640, 96, json::Value{{"goal", 5}, {"branded", "x"}}, json::Value{{"variant", "neon"}}};
  EXPECT_EQ(json::value_to_text(widget_config_from_design(design, "d9", false)),
            R"({"branded":false,"design_id":"d9","goal":5,"style":{"variant":"neon"}})");
  // A config that is not an object has no place for the link members and comes back unchanged.
  design.config = json::Value::array({1});
  EXPECT_EQ(json::value_to_text(widget_config_from_design(design, "d9", true)), "[1]");

  EXPECT_EQ(core_validation_error_fmt(overlay_error::BadCanvas{}), "the canvas must be between 320×180 and 7680×4320");
  EXPECT_EQ(core_validation_error_fmt(overlay_error::TooManyWidgets{}), "an overlay can hold at most 40 widgets");
  EXPECT_EQ(core_validation_error_fmt(overlay_error::LayerSettings{"design", "the design link is damaged"}),
            "layer 'design': the design link is damaged");
}

}  // namespace
}  // namespace corvalith::core
