/*
 * Holds the JSON form of widgets and of widget designs, and the helpers to read a list of them,
 * build one and ask a layer for its type. The config travels through all of these as free JSON, so
 * its shape is looked at in layer_type and not before.
 */
#include "core/design/widget.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;
using json::kDefault;

// Matched to WidgetKind by position: a new kind needs its name at the same place in both lists.
CORVALITH_JSON_ENUM_FORM(WidgetKind, "alerts", "chat", "events", "goal", "label", "viewers", "poll", "giveaway",
                         "end_credits", "emote_wall", "chat_highlight", "counter", "layer")

CORVALITH_JSON_RECORD_FORM(Widget, "Widget", field("id", &Widget::id), field("kind", &Widget::kind),
                           field("x", &Widget::x), field("y", &Widget::y), field("w", &Widget::w),
                           field("h", &Widget::h), field("config", &Widget::config, kDefault),
                           field("locked", &Widget::locked, kDefault | json::kSkipFalse),
                           field("hidden", &Widget::hidden, kDefault | json::kSkipFalse),
                           field("rotation", &Widget::rotation, kDefault | json::kSkipDefault),
                           field("opacity", &Widget::opacity, kDefault | json::kSkipDefault))

CORVALITH_JSON_RECORD_FORM(WidgetContent, "WidgetContent", field("widget", &WidgetContent::widget),
                           field("w", &WidgetContent::w), field("h", &WidgetContent::h),
                           field("config", &WidgetContent::config, kDefault), field("style", &WidgetContent::style))

json::Result<std::vector<Widget>> widget_list_from_json(std::string_view text) {
  return json::from_text<std::vector<Widget>>(text);
}

// Locked, hidden, rotation and opacity stay at the struct's defaults. The config is stored as
// given, even when it is not an object.
Widget new_widget(std::string id, WidgetKind kind, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  json::Value config) {
  Widget wd;
  wd.id = std::move(id);
  wd.kind = kind;
  wd.x = x;
  wd.y = y;
  wd.w = w;
  wd.h = h;
  wd.config = std::move(config);
  return wd;
}

// The view points into the widget's own config, so it must not outlive the widget or a change to
// that config.
std::string_view layer_type(const Widget& widget) {
  if (widget.kind != WidgetKind::Layer || !widget.config.is_object()) return {};
  const auto it = widget.config.find("type");
  if (it == widget.config.end() || !it->is_string()) return {};
  // Taken by reference, since a view of a copied string would dangle on return.
  return it->get_ref<const std::string&>();
}

}  // namespace corvalith::core
