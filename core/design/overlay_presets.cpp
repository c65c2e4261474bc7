/*
 * Builds the widget lists for new overlays and refits existing widgets to another canvas.
 * scale_widgets sends both axes of a widget's box through scale_axis, then either stores that box
 * or has fit_picture place an undistorted picture inside it, and last scales the text sizes.
 * copy_overlay_scaled puts the result into a fresh overlay. Positions are computed in 64 bits or
 * in double and come back to 32 bits through saturate.
 */
#include "core/design/overlay_presets.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/json/form.hpp"
#include "base/json/json.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(OverlayPreset, "starter", "alerts_only", "chat_only", "blank")

namespace {

Widget preset_widget(std::string id, WidgetKind kind, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::string_view config) {
  return new_widget(std::move(id), kind, x, y, w, h, json::parse_value(config).value());
}

Widget alert_box() {
  return preset_widget("alerts", WidgetKind::Alerts, 560, 80, 800, 420, R"({"theme":"molten","rule_ids":null})");
}

Widget chat_box(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return preset_widget("chat", WidgetKind::Chat, x, y, w, h,
                       R"({"platforms":[],"max_messages":30,"fade_after_s":null,"show_badges":true,"show_platform":true,)"
                       R"("hide_commands":true,"hide_bots":true,"font_size":20,"theme":"molten"})");
}

Widget event_list() {
  return preset_widget("events", WidgetKind::Events, 1500, 40, 380, 320,
                       R"({"kinds":["follow","subscription","gift_batch","platform_gift","paid_message","tip","raid"],)"
                       R"("max_items":6,"theme":"molten"})");
}

// Rounds down where C++ division truncates toward zero: -7 / 2 gives -3, and the correction makes
// it -4. Positions left of the canvas need this to round like the others.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int32_t saturate(double v) {
  // Only NaN differs from itself; it must be caught here because converting it to an integer is
  // undefined.
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp<double>(std::round(v), std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()));
}

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

// One axis: the new start and length.
std::pair<std::int64_t, std::int64_t> scale_axis(std::int64_t pos, std::int64_t len, std::int64_t from,
                                                 std::int64_t to) {
  // Adding half the divisor turns the floor into rounding to nearest. From 1920 to 1280, start 560
  // becomes 373 and the end 1360 becomes 907, so the length is 534. Rounding both edges instead of
  // the length keeps neighbouring boxes touching.
  std::int64_t start = floor_div(to * pos + from / 2, from);
  start = std::clamp<std::int64_t>(start, 0, to - 1);
  const std::int64_t end = floor_div(to * (pos + len) + from / 2, from);
  // A box past the far edge still gets one pixel: start 3000 becomes 2000, is held at 1279, and
  // the length is 1.
  const std::int64_t right = end > start ? std::min(end, to) : start + 1;
  return {start, right - start};
}

bool is_picture(const Widget& w) {
  const std::string_view t = layer_type(w);
  return t == "image" || t == "video" || t == "brand" || t == "webcam";
}

// The text-size member of a widget's settings and its range.
struct TextSize {
  std::string_view member;
  double min;
  double max;
};

std::optional<TextSize> text_size_of(const Widget& w) {
  switch (w.kind) {
    case WidgetKind::Chat: return TextSize{"font_size", 10, 72};
    case WidgetKind::EmoteWall: return TextSize{"size", 24, 128};
    case WidgetKind::ChatHighlight: return TextSize{"font_size", 14, 48};
    case WidgetKind::Layer: {
      const std::string_view t = layer_type(w);
      if (t == "text") return TextSize{"size", 6, 400};
      if (t == "music") return TextSize{"title_size", 8, 160};
      return std::nullopt;
    }
    default: return TextSize{"font_size", 8, 120};
  }
}

void fit_picture(const Widget& in, Widget& out, std::int64_t x1, std::int64_t y1, std::int64_t nw, std::int64_t nh,
                 std::int64_t to_w, std::int64_t to_h) {
  const std::int64_t w = in.w;
  const std::int64_t h = in.h;
  const double a = static_cast<double>(in.rotation) * std::numbers::pi / 180.0;
  // Without a turn, or at a half or full turn, the outline equals the box, so whole-number
  // arithmetic is enough; a rotation that isn't finite also takes this path.
  if (!std::isfinite(a) || std::abs(std::sin(a)) < 0.000001) {
    std::int64_t width = nw;
    std::int64_t height = nh;
    // Compares proportions without dividing. A 200 by 200 picture in a box of 113 by 356 is bound
    // by the width, gets 113 by 113 and sits 121 below the box's top.
    if (w * nh < h * nw) {
      width = std::max<std::int64_t>(1, (w * nh + h / 2) / h);
    } else {
      height = std::max<std::int64_t>(1, (h * nw + w / 2) / w);
    }
    out.x = saturate(x1 + (nw - width) / 2);
    out.y = saturate(y1 + (nh - height) / 2);
    out.w = saturate(width);
    out.h = saturate(height);
    return;
  }
  // A turned picture shrinks until its turned outline fits the new box and
  // the canvas, around the same centre.
  const double c = std::abs(std::cos(a));
  const double s = std::abs(std::sin(a));
  const double cx = static_cast<double>(x1) + static_cast<double>(nw) / 2;
  const double cy = static_cast<double>(y1) + static_cast<double>(nh) / 2;
  const double dw = static_cast<double>(w);
  const double dh = static_cast<double>(h);
  // The first two ratios fit the turned outline into the new box; the last two keep the unturned
  // box, which is what gets stored, inside the canvas. At 45 degrees a 200 by 200 picture has an
  // outline of about 283, so a box 112 wide gives a scale of 0.396 and a side of 79.
  const double scale = std::min({static_cast<double>(nh) / (dh * c + dw * s), static_cast<double>(nw) / (dw * c + dh * s),
                                 2 * std::min(static_cast<double>(to_w) - cx, cx) / dw,
                                 2 * std::min(static_cast<double>(to_h) - cy, cy) / dh});
  const double width = std::max(1.0, std::round(dw * scale));
  const double height = std::max(1.0, std::round(dh * scale));
  // The inner maximum keeps the upper bound from dropping below 0, since std::clamp needs its
  // bounds in order.
  const double x = std::clamp(std::round(cx - width / 2), 0.0, std::max(0.0, static_cast<double>(to_w) - width));
  const double y = std::clamp(std::round(cy - height / 2), 0.0, std::max(0.0, static_cast<double>(to_h) - height));
  out.x = saturate(x);
  out.y = saturate(y);
  out.w = saturate(width);
  out.h = saturate(height);
}

}  // namespace

std::vector<Widget> overlay_preset_widgets(OverlayPreset preset) {
  switch (preset) {
    case OverlayPreset::Starter: return {alert_box(), chat_box(40, 560, 520, 480), event_list()};
    case OverlayPreset::AlertsOnly: return {alert_box()};
    case OverlayPreset::ChatOnly: return {chat_box(40, 40, 520, 1000)};
    case OverlayPreset::Blank: return {};
  }
  return {};
}

void scale_config_number(json::Value& object, std::string_view member, double factor, double min, double max) {
  if (!object.is_object()) return;
  const auto it = object.find(std::string(member));
  if (it == object.end() || !it->is_number()) return;
  const double v = it->get<double>();
  if (v < min || v > max) return;
  const double scaled = std::clamp(factor * v, min, max);
  if (it->is_number_float()) {
    *it = std::round(scaled * 10) / 10;
  } else {
    *it = static_cast<std::int64_t>(std::round(scaled));
  }
}

std::vector<Widget> scale_widgets(std::span<const Widget> widgets, std::int32_t from_w, std::int32_t from_h,
                                  std::int32_t to_w, std::int32_t to_h) {
  // Past this check the source sizes are above 0, as the divisions in scale_axis and below
  // require.
  if (from_w <= 0 || from_h <= 0 || to_w <= 0 || to_h <= 0 || (from_w == to_w && from_h == to_h)) {
    return {widgets.begin(), widgets.end()};
  }
  const double factor = std::min(static_cast<double>(to_w) / from_w, static_cast<double>(to_h) / from_h);
  std::vector<Widget> out;
  out.reserve(widgets.size());
  for (const Widget& in : widgets) {
    Widget w = in;
    const auto [x1, nw] = scale_axis(in.x, in.w, from_w, to_w);
    const auto [y1, nh] = scale_axis(in.y, in.h, from_h, to_h);
    // True from 95 percent of the canvas on both sides, 1824 by 1026 on 1920 by 1080. Such a
    // picture takes the stretched box, so a full-canvas video still fills the canvas.
    const bool nearly_full = !(std::int64_t{in.w} * 100 < std::int64_t{from_w} * 95 ||
                               std::int64_t{in.h} * 100 < std::int64_t{from_h} * 95);
    // fit_picture divides by the width and height, so both must be above 0.
    if (is_picture(in) && in.w > 0 && in.h > 0 && !nearly_full) {
      fit_picture(in, w, x1, y1, nw, nh, to_w, to_h);
    } else {
      w.x = saturate(x1);
      w.y = saturate(y1);
      w.w = saturate(nw);
      w.h = saturate(nh);
    }
    if (w.config.is_object()) {
      if (const auto size = text_size_of(w)) scale_config_number(w.config, size->member, factor, size->min, size->max);
      if (const auto style = w.config.find("style"); style != w.config.end() && style->is_object()) {
        scale_config_number(*style, "font_size", factor, 8, 120);
      }
    }
    out.push_back(std::move(w));
  }
  return out;
}

Overlay copy_overlay_scaled(const Overlay& source, std::string name,
                            std::optional<std::pair<std::int32_t, std::int32_t>> size) {
  const auto [width, height] = size.value_or(std::pair{source.width, source.height});
  Overlay out;
  out.name = std::move(name);
  out.width = width;
  out.height = height;
  out.widgets = scale_widgets(source.widgets, source.width, source.height, width, height);
  out.updated_at = 0;
  if (source.design) {
    out.design = *source.design;
    // An overlay that follows is laid out again when its design is saved, which could replace the
    // sizes worked out here.
    out.design->follows = false;
  }
  return out;
}

}  // namespace corvalith::core
