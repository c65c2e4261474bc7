// One placed element of an overlay or of a design scene: what it shows, its
// box, its free-form settings, and its locked, hidden, rotation and opacity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/error.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

enum class WidgetKind : std::uint8_t {
  Alerts, Chat, Events, Goal, Label, Viewers, Poll, Giveaway, EndCredits, EmoteWall, ChatHighlight, Counter, Layer,
};
CORVALITH_JSON_ENUM(WidgetKind);

// Written without locked, hidden, rotation and opacity while at their defaults.
struct Widget {
  std::string id;
  WidgetKind kind = WidgetKind::Alerts;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  json::Value config = json::Value::object();
  bool locked = false;
  bool hidden = false;
  float rotation = 0.0f;  // degrees
  float opacity = 1.0f;
  bool operator==(const Widget&) const = default;
};
CORVALITH_JSON_RECORD(Widget);

// The content of a widget design: one widget's kind, size, settings and style.
struct WidgetContent {
  WidgetKind widget = WidgetKind::Alerts;
  std::int32_t w = 0;
  std::int32_t h = 0;
  json::Value config = json::Value::object();
  json::Value style;
  bool operator==(const WidgetContent&) const = default;
};
CORVALITH_JSON_RECORD(WidgetContent);

// The whole text of an overlay's widgets column: an array, nothing after it.
[[nodiscard]] json::Result<std::vector<Widget>> widget_list_from_json(std::string_view text);

Widget new_widget(std::string id, WidgetKind kind, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  json::Value config);

// The "type" of a layer widget's settings ("image", "brand", ...); empty for
// other widgets and for a layer without one.
std::string_view layer_type(const Widget& widget);

}  // namespace corvalith::core
