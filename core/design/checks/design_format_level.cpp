/*
 * Looks into widget settings for features tied to a format number and for the mark layer. Missing
 * members and values of the wrong type count as not using the feature, so odd settings give false
 * instead of an error.
 */
#include "core/design/checks/design_format_level.hpp"

#include <string>
#include <string_view>

namespace corvalith::core {
namespace {

// The member as text, or nothing when absent or not a text.
const std::string* text_member(const json::Value& v, std::string_view name) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(name);
  if (it == v.end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

}  // namespace

bool layers_need_format_2(std::span<const Widget> widgets) {
  for (const auto& w : widgets) {
    if (w.kind != WidgetKind::Layer || !w.config.is_object()) continue;
    if (const auto* look = text_member(w.config, "countdown_look"); look && *look == "roll") return true;
    // `anim` may be something other than an object; text_member then gives nullptr and the layer
    // is passed over.
    if (auto anim = w.config.find("anim"); anim != w.config.end()) {
      if (const auto* loop = text_member(*anim, "loop"); loop && *loop == "drift") return true;
    }
  }
  return false;
}

bool text_anim_needs_format_3(const json::Value& config) {
  if (const auto* anim = text_member(config, "text_anim")) {
    for (std::string_view name : {"fade_up", "zoom_in", "flip_in", "slide_in", "word_rise"}) {
      if (*anim == name) return true;
    }
  }
  // A number such as 3 is not a text, so it counts like an absent loop.
  const auto* loop = text_member(config, "text_loop");
  return loop && *loop != "none";
}

bool is_brand_mark_layer(const Widget& widget) { return layer_type(widget) == "brand"; }

}  // namespace corvalith::core
