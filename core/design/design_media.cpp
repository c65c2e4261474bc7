/*
 * Collects, renames and looks up the media names that designs and overlays hold. Alert looks keep
 * them in typed fields, while widgets keep them in free JSON settings under the names in
 * kMediaMembers, so each kind of content is walked its own way. A design with widget content
 * yields no references and is not changed by renaming.
 */
#include "core/design/design_media.hpp"

#include <algorithm>

namespace corvalith::core {
namespace {

// Shared by collecting, renaming and lookup, so a name added here reaches all three. The order
// also decides the order of the collected references.
constexpr std::string_view kMediaMembers[] = {"media", "alt_media", "poster", "on_show_media", "loop_media"};

// The general events come before those of the platforms, which fixes the order in which references
// are first met.
template <class F>
void each_variation(const AlertContent& c, F f) {
  for (const auto& [key, looks] : c.events) {
    for (const auto& v : looks.variations) f(v);
  }
  for (const auto& [platform, events] : c.platform_events) {
    for (const auto& [key, looks] : events) {
      for (const auto& v : looks.variations) f(v);
    }
  }
}

// Looks up once and doesn't follow chains: with a to b and b to c, "a" becomes "b". A name without
// an entry stays.
void rename(std::optional<std::string>& ref, const MediaRenames& renames) {
  if (!ref) return;
  if (auto it = renames.find(*ref); it != renames.end()) ref = it->second;
}

}  // namespace

void add_media_ref(MediaRefs& refs, const std::optional<std::string>& ref) {
  if (!ref || ref->starts_with("asset:")) return;
  // The linear search keeps the order of first meeting, which a sorted set would lose.
  if (std::find(refs.begin(), refs.end(), *ref) == refs.end()) refs.push_back(*ref);
}

void widget_media_refs(MediaRefs& refs, const Widget& widget) {
  if (!widget.config.is_object()) return;
  for (std::string_view member : kMediaMembers) {
    auto it = widget.config.find(member);
    if (it != widget.config.end() && it->is_string()) add_media_ref(refs, it->get<std::string>());
  }
}

MediaRefs collect_design_files(const Design& design) {
  MediaRefs refs;
  if (const auto* alert = std::get_if<AlertContent>(&design.content)) {
    each_variation(*alert, [&](const DesignVariation& v) {
      add_media_ref(refs, v.look.media.ref);
      add_media_ref(refs, v.look.media.alt_ref);
      add_media_ref(refs, v.look.sound.ref);
    });
  } else if (const auto* theme = std::get_if<ThemeContent>(&design.content)) {
    for (const auto& s : theme->scenes) {
      for (const auto& w : s.layers) widget_media_refs(refs, w);
    }
  } else if (const auto* scene = std::get_if<Scene>(&design.content)) {
    for (const auto& w : scene->layers) widget_media_refs(refs, w);
  }
  return refs;
}

void resolve_media_refs(Widget& widget, const MediaRenames& renames) {
  if (!widget.config.is_object()) return;
  for (std::string_view member : kMediaMembers) {
    auto it = widget.config.find(member);
    if (it == widget.config.end() || !it->is_string()) continue;
    // The value is replaced inside the widget's own config, so the caller's design or overlay
    // changes in place.
    if (auto to = renames.find(it->get_ref<const std::string&>()); to != renames.end()) *it = to->second;
  }
}

void rename_design_media(Design& design, const MediaRenames& renames) {
  if (auto* alert = std::get_if<AlertContent>(&design.content)) {
    // Takes a whole event map because the general looks and each platform's looks have that same
    // type.
    auto fix = [&](EventLooksMap& events) {
      for (auto& [key, looks] : events) {
        for (auto& v : looks.variations) {
          rename(v.look.media.ref, renames);
          rename(v.look.media.alt_ref, renames);
          rename(v.look.sound.ref, renames);
        }
      }
    };
    fix(alert->events);
    for (auto& [platform, events] : alert->platform_events) fix(events);
  } else if (auto* theme = std::get_if<ThemeContent>(&design.content)) {
    for (auto& s : theme->scenes) {
      for (auto& w : s.layers) resolve_media_refs(w, renames);
    }
  } else if (auto* scene = std::get_if<Scene>(&design.content)) {
    for (auto& w : scene->layers) resolve_media_refs(w, renames);
  }
}

bool overlay_uses_media(const Overlay& overlay, std::string_view ref) {
  for (const auto& w : overlay.widgets) {
    // Other widget kinds don't count, even if their settings name the file.
    if (w.kind != WidgetKind::Layer || !w.config.is_object()) continue;
    for (std::string_view member : kMediaMembers) {
      auto it = w.config.find(member);
      if (it != w.config.end() && it->is_string() && it->get_ref<const std::string&>() == ref) return true;
    }
  }
  return false;
}

}  // namespace corvalith::core
