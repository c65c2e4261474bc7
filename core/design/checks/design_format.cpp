/*
 * Works out the format number from what a design's content uses, and turns a design into a new
 * copy with its own identity. Both needs-format tests branch on the content kind and stop at the
 * first feature found. Adoption recomputes the number and takes out the mark through
 * strip_design_mark.
 */
#include "core/design/checks/design_format.hpp"

#include "core/design/checks/design_format_level.hpp"

namespace corvalith::core {
namespace {

bool format_2_text(TextAnim a) { return a == TextAnim::Slice || a == TextAnim::Flow || a == TextAnim::Liquid; }
bool format_3_text(TextAnim a) {
  return a == TextAnim::FadeUp || a == TextAnim::ZoomIn || a == TextAnim::FlipIn || a == TextAnim::SlideIn ||
         a == TextAnim::WordRise;
}

template <class F>
bool any_variation(const EventLooksMap& events, F test) {
  for (const auto& [key, looks] : events) {
    for (const auto& v : looks.variations) {
      if (test(v)) return true;
    }
  }
  return false;
}

// A label always counts as text; a layer counts only when its "type" is the string "text", so a
// text animation left on an image layer does not raise the format.
bool text_widget(const Widget& w) {
  if (w.kind == WidgetKind::Label) return true;
  if (w.kind != WidgetKind::Layer || !w.config.is_object()) return false;
  auto type = w.config.find("type");
  return type != w.config.end() && type->is_string() && type->get_ref<const std::string&>() == "text";
}

bool layers_need_format_3(const std::vector<Widget>& layers) {
  for (const auto& w : layers) {
    if (text_widget(w) && text_anim_needs_format_3(w.config)) return true;
  }
  return false;
}

}  // namespace

bool design_needs_format_2(const Design& d) {
  if (const auto* alert = std::get_if<AlertContent>(&d.content)) {
    // The presence of a platform entry is enough, even an empty one, so the looks inside are not
    // searched here; design_needs_format_3 has to search them.
    if (!alert->platform_events.empty() || alert->events.contains(EventKey::Jewels)) return true;
    return any_variation(alert->events, [](const DesignVariation& v) {
      return format_2_text(v.look.anim.text) || (v.condition && condition_uses_tier_is(*v.condition));
    });
  }
  if (const auto* theme = std::get_if<ThemeContent>(&d.content)) {
    for (const auto& s : theme->scenes) {
      if (layers_need_format_2(s.layers)) return true;
    }
    return false;
  }
  if (const auto* scene = std::get_if<Scene>(&d.content)) return layers_need_format_2(scene->layers);
  return false;
}

bool design_needs_format_3(const Design& d) {
  if (const auto* alert = std::get_if<AlertContent>(&d.content)) {
    auto test = [](const DesignVariation& v) {
      return format_3_text(v.look.anim.text) || v.look.anim.text_loop != TextLoop::None;
    };
    if (any_variation(alert->events, test)) return true;
    for (const auto& [platform, events] : alert->platform_events) {
      if (any_variation(events, test)) return true;
    }
    return false;
  }
  if (const auto* theme = std::get_if<ThemeContent>(&d.content)) {
    for (const auto& s : theme->scenes) {
      if (layers_need_format_3(s.layers)) return true;
    }
    return false;
  }
  if (const auto* scene = std::get_if<Scene>(&d.content)) return layers_need_format_3(scene->layers);
  // Alerts, themes and scenes have returned above, which leaves the widget content.
  const auto& widget = std::get<WidgetContent>(d.content);
  return widget.widget == WidgetKind::Label && text_anim_needs_format_3(widget.config);
}

std::uint32_t design_format_version(const Design& d) {
  // A design can need both, such as a Jewels alert with a WordRise text, so the higher number is
  // tested first.
  if (design_needs_format_3(d)) return 3;
  return design_needs_format_2(d) ? 2 : 1;
}

void drop_mark_layers(std::vector<Widget>& widgets) { std::erase_if(widgets, is_brand_mark_layer); }

void strip_design_mark(Design& d) {
  if (auto* theme = std::get_if<ThemeContent>(&d.content)) {
    for (auto& s : theme->scenes) drop_mark_layers(s.layers);
  } else if (auto* scene = std::get_if<Scene>(&d.content)) {
    drop_mark_layers(scene->layers);
  } else if (auto* widget = std::get_if<WidgetContent>(&d.content); widget && widget->style.is_object()) {
    // Only the style loses its mark; a "brand" key in the widget's settings is left alone.
    widget->style.erase("brand");
  }
}

Design adopt_design(Design design, std::string new_id, Origin origin, std::int64_t now) {
  design.id = std::move(new_id);
  // Clearing the flag goes with stripping the layers below: validate_design refuses an unbranded
  // design that still has a mark layer. `built_in` keeps its value.
  design.branded = false;
  design.origin = std::move(origin);
  design.created_at = now;
  design.updated_at = now;
  design.schema = design_format_version(design);
  strip_design_mark(design);
  return design;
}

}  // namespace corvalith::core
