/*
 * Checks the preset lists, then how boxes, pictures, text sizes and whole overlays change with the
 * canvas. The helpers build a widget straight from its numbers and JSON text and reduce it to its
 * box for comparison. Scaling to 1280 by 720 shrinks both axes by a third, while 1080 by 1920
 * scales them differently, which is where pictures and plain boxes part.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/design/overlay_presets.hpp"

namespace corvalith::core {
namespace {

json::Value obj(std::string_view text) { return json::parse_value(text).value(); }

Widget widget(WidgetKind kind, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::string_view config = "{}",
              float rotation = 0) {
  Widget out;
  out.id = "w";
  out.kind = kind;
  out.x = x;
  out.y = y;
  out.w = w;
  out.h = h;
  out.config = obj(config);
  out.rotation = rotation;
  return out;
}

struct Box {
  std::int32_t x, y, w, h;
  bool operator==(const Box&) const = default;
};
Box box(const Widget& w) { return {w.x, w.y, w.w, w.h}; }

TEST(OverlayPresets, Presets) {
  EXPECT_TRUE(overlay_preset_widgets(OverlayPreset::Blank).empty());
  const auto alerts = overlay_preset_widgets(OverlayPreset::AlertsOnly);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(box(alerts[0]), (Box{560, 80, 800, 420}));
  EXPECT_EQ(alerts[0].config, obj(R"({"theme":"molten","rule_ids":null})"));
  const auto starter = overlay_preset_widgets(OverlayPreset::Starter);
  ASSERT_EQ(starter.size(), 3u);
  EXPECT_EQ(box(starter[1]), (Box{40, 560, 520, 480}));
  EXPECT_EQ(starter[2].config["max_items"], 6);
  EXPECT_EQ(box(overlay_preset_widgets(OverlayPreset::ChatOnly)[0]), (Box{40, 40, 520, 1000}));
}

TEST(OverlayPresets, Boxes) {
  const Widget alert = overlay_preset_widgets(OverlayPreset::AlertsOnly)[0];
  const Widget list[] = {alert};
  // Top 80 and bottom 500 become 53 and 333, so the height is 280.
  EXPECT_EQ(box(scale_widgets(list, 1920, 1080, 1280, 720)[0]), (Box{373, 53, 534, 280}));
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{0, 720}, std::pair{1280, -1}}) {
    EXPECT_EQ(scale_widgets(list, 1920, 1080, w, h)[0], alert);
  }
  // The first box starts left of the canvas and is cut to start at 0; the second lies wholly past
  // the right edge and is left one pixel wide at the last column.
  const Widget off[] = {widget(WidgetKind::Goal, -100, 10, 300, 50), widget(WidgetKind::Goal, 3000, 10, 300, 50)};
  const auto moved = scale_widgets(off, 1920, 1080, 1280, 720);
  EXPECT_EQ(moved[0].x, 0);
  EXPECT_EQ(moved[1].x, 1279);
  EXPECT_EQ(moved[1].w, 1);
}

TEST(OverlayPresets, Pictures) {
  const Widget square[] = {widget(WidgetKind::Layer, 0, 0, 200, 200, R"({"type":"image"})")};
  // The width scales by 1080 / 1920, so 200 becomes 112.5 and rounds to 113.
  const auto turned_canvas = scale_widgets(square, 1920, 1080, 1080, 1920);
  EXPECT_EQ(turned_canvas[0].w, 113);
  EXPECT_EQ(turned_canvas[0].h, 113);
  const Widget box_only[] = {widget(WidgetKind::Goal, 0, 0, 200, 200)};
  const auto plain = scale_widgets(box_only, 1920, 1080, 1080, 1920);
  EXPECT_EQ(box(plain[0]).h, 356);
  EXPECT_EQ(turned_canvas[0].y, plain[0].y + 121);

  // Covers the whole canvas, so it is stretched to fill the new one instead of keeping 16 to 9.
  const Widget full[] = {widget(WidgetKind::Layer, 0, 0, 1920, 1080, R"({"type":"video"})")};
  EXPECT_EQ(box(scale_widgets(full, 1920, 1080, 1080, 1920)[0]), (Box{0, 0, 1080, 1920}));

  const Widget turned[] = {widget(WidgetKind::Layer, 860, 440, 200, 200, R"({"type":"image"})", 45)};
  const Widget out = scale_widgets(turned, 1920, 1080, 1080, 1920)[0];
  EXPECT_EQ(out.w, out.h);
  // The box here is 112 wide and the side 79, whose turned outline is about 111.7; the extra 1
  // allows for rounding.
  EXPECT_LE(out.w * 1.4142, 113 * 1.0001 + 1);  // the turned outline fits the new box's width
  EXPECT_GE(out.x, 0);
  EXPECT_LE(out.x + out.w, 1080);
}

TEST(OverlayPresets, TextSizes) {
  // Halved, 16 falls to 8 and is held at 10, 80 is outside the range and stays, and 21.5 gives
  // 10.75, stored as 10.8.
  json::Value cfg = obj(R"({"a":20,"b":16,"c":80,"d":20.0,"e":21.5,"f":"large"})");
  for (const char* m : {"a", "b", "c", "d", "e", "f"}) scale_config_number(cfg, m, 0.5, 10, 72);
  EXPECT_EQ(json::value_to_text(cfg), R"({"a":10,"b":10,"c":80,"d":10.0,"e":10.8,"f":"large"})");

  const Widget ws[] = {widget(WidgetKind::Chat, 0, 0, 10, 10, R"({"font_size":20})"),
                       widget(WidgetKind::Layer, 0, 0, 10, 10, R"({"type":"music","title_size":40})"),
                       widget(WidgetKind::Layer, 0, 0, 10, 10, R"({"type":"shape","font_size":40,"style":{"font_size":40}})"),
                       widget(WidgetKind::Layer, 0, 0, 10, 10, R"({"type":"text","size":"large"})")};
  // Only the width halves, yet text takes the smaller scale, 0.5. The shape's own font_size stays
  // because text_size_of names no member for shapes, while its style is still scaled.
  const auto out = scale_widgets(ws, 1920, 1080, 960, 1080);
  EXPECT_EQ(out[0].config["font_size"], 10);
  EXPECT_EQ(out[1].config["title_size"], 20);
  EXPECT_EQ(out[2].config["font_size"], 40);
  EXPECT_EQ(out[2].config["style"]["font_size"], 20);
  EXPECT_EQ(out[3].config["size"], "large");
}

TEST(OverlayPresets, Copies) {
  Overlay o;
  o.id = "o1";
  o.token = "t";
  o.name = "Main";
  o.width = 1920;
  o.height = 1080;
  o.updated_at = 99;
  o.widgets = overlay_preset_widgets(OverlayPreset::Starter);
  o.design = DesignRef{"d", "scene", true, true};
  const Overlay plain = copy_overlay_scaled(o, "Copy", std::nullopt);
  EXPECT_TRUE(plain.id.empty());
  EXPECT_TRUE(plain.token.empty());
  EXPECT_EQ(plain.updated_at, 0);
  // Without a size the source's own is used, so the widgets come back unscaled.
  EXPECT_EQ(plain.widgets, o.widgets);
  EXPECT_EQ(plain.design, (DesignRef{"d", "scene", true, false}));
  const Overlay small = copy_overlay_scaled(o, "Small", std::pair{1280, 720});
  EXPECT_EQ(small.width, 1280);
  EXPECT_EQ(box(small.widgets[0]), (Box{373, 53, 534, 280}));
}

}  // namespace
}  // namespace corvalith::core
