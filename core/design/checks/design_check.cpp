/*
 * Decides whether a design is acceptable by running its checks in order and stopping at the first
 * problem, so a design with several problems reports one. validate_design tests the common members
 * first, then hands the content to the check for its kind. Those checks return a problem tied to a
 * field path, or nothing, and validate_design turns the problem into text at the end. A theme runs
 * the scene check on each of its scenes, and a scene's layers are tested by turning it into an
 * overlay.
 */
#include "core/design/checks/design_check.hpp"

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/design/checks/design_format_level.hpp"
#include "core/design/checks/design_layer_check.hpp"
#include "core/design/checks/design_look_check.hpp"
#include "core/design/checks/widget_config_check.hpp"
#include "core/design/overlay.hpp"

namespace corvalith::core {

namespace {

using Problem = std::optional<DesignProblem>;
using design_problem::Fixed;

constexpr std::string_view kSceneKeys[] = {"in_game", "just_chatting", "starting_soon", "getting_ready",
                                           "brb", "paused", "offline", "ending"};
constexpr std::size_t kMaxThemeScenes = 8;
constexpr std::size_t kMaxWidgetDesignBytes = 16'384;

// Besides the fixed keys, "custom_" with one to three digits is accepted: "custom_7" and
// "custom_007" pass as different keys, while "custom_" and "custom_1000" fail.
bool is_scene_key(std::string_view key) {
  for (auto k : kSceneKeys) {
    if (k == key) return true;
  }
  constexpr std::string_view kCustom = "custom_";
  if (!key.starts_with(kCustom)) return false;
  const auto digits = key.substr(kCustom.size());
  if (digits.empty() || digits.size() > 3) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Problem range(std::string_view path, std::int64_t v, std::int64_t min, std::int64_t max, std::string_view unit) {
  if (v >= min && v <= max) return std::nullopt;
  return field_problem(std::string(path), design_problem::WholeRange{min, max, unit});
}

bool any_mark(const std::vector<Widget>& layers) {
  for (const auto& w : layers) {
    if (is_brand_mark_layer(w)) return true;
  }
  return false;
}

// The problem of a check run under another name, renamed to where the
// member stands in the design.
DesignProblem renamed(DesignProblem problem, std::string_view from, std::string_view to) {
  rename_problem_field(problem, from, to);
  return problem;
}

}  // namespace

bool is_design_id(std::string_view id) {
  if (id.empty() || id.size() > 80) return false;
  for (char c : id) {
    if (!(base::is_ascii_alnum(c) || c == '.' || c == '-' || c == '_')) return false;
  }
  return true;
}

Problem validate_motion(std::string_view path, const Motion& m) {
  if (auto p = check_colour_value(fmt::format("{}.custom_color", path), m.custom_color)) return p;
  if (auto p = range(fmt::format("{}.bounce", path), m.bounce, 0, 100, "")) return p;
  if (auto p = range(fmt::format("{}.speed", path), m.speed, 60, 160, "%")) return p;
  if (auto p = range(fmt::format("{}.stagger", path), m.stagger, 0, 90, " ms")) return p;
  return range(fmt::format("{}.bpm", path), m.bpm, 70, 170, " BPM");
}

Problem validate_alert_content(const AlertContent& c) {
  // One event under either map is enough, so a design may have only platform-specific events. A
  // platform entry whose own map is empty does not count.
  bool any = !c.events.empty();
  for (const auto& [platform, events] : c.platform_events) any = any || !events.empty();
  if (!any) return field_problem("content.events", Fixed::NoEvents);
  for (const auto& [key, looks] : c.events) {
    if (auto p = validate_event_looks(fmt::format("content.events.{}", json::enum_name(key)), looks.variations)) return p;
  }
  for (const auto& [platform, events] : c.platform_events) {
    const auto name = json::enum_name(platform);
    // Refused as soon as the platform has an entry, even one with no events in it.
    if (platform == Platform::Facebook || platform == Platform::Corvalith)
      return field_problem(fmt::format("content.platform_events.{}", name), Fixed::NoStreamAlerts);
    for (const auto& [key, looks] : events) {
      if (auto p = validate_event_looks(fmt::format("content.platform_events.{}.{}", name, json::enum_name(key)),
                                        looks.variations))
        return p;
    }
  }
  return std::nullopt;
}

Problem validate_scene(const Scene& s, std::string_view path) {
  if (!is_scene_key(s.key)) {
    return field_problem(fmt::format("{}.key", path), design_problem::SceneKey{kSceneKeys});
  }
  // Counted after trimming, so a name of only white space has length 0 and is refused. The stored
  // name is not changed.
  const auto name = base::count_chars(base::trim(s.name));
  if (name == 0 || name > 40) return field_problem(fmt::format("{}.name", path), Fixed::SceneName);
  if (s.background) {
    if (auto p = check_colour_value(fmt::format("{}.background", path), *s.background)) return p;
  }
  if (auto e = validate_overlay(scene_to_overlay(s, "scene", std::nullopt)))
    return field_problem(fmt::format("{}.layers", path), design_problem::Layers{std::move(*e)});
  return std::nullopt;
}

Problem validate_theme_content(const ThemeContent& c) {
  if (c.scenes.empty() || c.scenes.size() > kMaxThemeScenes)
    return field_problem("content.scenes", design_problem::SceneCount{kMaxThemeScenes});
  for (std::size_t i = 0; i < c.scenes.size(); ++i) {
    // Compares with the earlier scenes only, so the later of two equal keys is the one reported:
    // with the keys brb, paused, brb the problem is at content.scenes[2].key. With at most 8
    // scenes this takes at most 28 comparisons.
    for (std::size_t j = 0; j < i; ++j) {
      if (c.scenes[j].key == c.scenes[i].key)
        return field_problem(fmt::format("content.scenes[{}].key", i), design_problem::SameSceneKey{c.scenes[i].key});
    }
    if (auto p = validate_scene(c.scenes[i], fmt::format("content.scenes[{}]", i))) return p;
  }
  if (c.alert_design && !is_design_id(*c.alert_design)) return field_problem("content.alert_design", Fixed::NotADesignId);
  return std::nullopt;
}

Problem validate_widget_design(const WidgetContent& c) {
  if (c.widget == WidgetKind::Layer) return field_problem("content.widget", Fixed::LayerNotWidget);
  if (auto p = range("content.w", c.w, 40, 1920, " px")) return p;
  if (auto p = range("content.h", c.h, 20, 1080, " px")) return p;
  // Style settings are kept in `style` and have their own check below, so a "style" key inside the
  // settings is refused.
  if (!c.config.is_object() || c.config.contains("style"))
    return field_problem("content.config", Fixed::ConfigWithStyle);
  // Measured in bytes of the JSON text, so characters outside ASCII can weigh more than one;
  // exactly 16,384 bytes still pass.
  if (json::value_to_text(c.config).size() > kMaxWidgetDesignBytes) return field_problem("content.config", Fixed::ConfigTooBig);
  // Both checks name fields as if they sat under "config"; the prefix is rewritten so that the
  // problem points to the member's place in the design.
  if (auto m = validate_design_style(c.style)) return renamed(std::move(*m), "config.style", "content.style");
  if (auto m = validate_widget_config(c.widget, c.config)) return renamed(std::move(*m), "config.", "content.config.");
  return std::nullopt;
}

bool design_has_mark_layer(const Design& d) {
  if (const auto* theme = std::get_if<ThemeContent>(&d.content)) {
    for (const auto& s : theme->scenes) {
      if (any_mark(s.layers)) return true;
    }
    return false;
  }
  if (const auto* scene = std::get_if<Scene>(&d.content)) return any_mark(scene->layers);
  return false;
}

DesignCheck validate_design(const Design& d) {
  const auto invalid = [](std::string m) { return DesignCheck{design_check::Invalid{std::move(m)}}; };
  // Tested before everything else, since the rules below are those of formats up to 3 and a newer
  // design could break them without being wrong.
  if (d.schema > 3) return design_check::TooNew{d.schema};
  if (d.schema == 0) return invalid("schema: must be 1 or 2.");
  if (!is_design_id(d.id)) return invalid("id: use letters, digits, dots, dashes or underscores (up to 80).");
  const auto name = base::count_chars(base::trim(d.name));
  if (name == 0 || name > 60) return invalid("name: give the design a name of 1 to 60 characters.");
  if (base::count_chars(d.description) > 200) return invalid("description: can be up to 200 characters.");
  if (d.origin.from && base::count_chars(*d.origin.from) > 120) return invalid("origin.from: can be up to 120 characters.");
  // Together these two tests tie the mark to its flag: a branded design must be built-in, and a
  // mark layer needs a branded design. A built-in design may still be unbranded, but then without
  // the layer.
  if (d.branded && !d.built_in) return invalid("branded: only built-in designs carry the Corvalith mark.");
  if (!d.branded && design_has_mark_layer(d))
    return invalid("content: the Corvalith mark layer is only in built-in designs; remove it.");
  Problem p;
  // The case numbers follow the order of the alternatives in the content variant. If that order
  // changed, std::get would throw std::bad_variant_access here, so both must change together.
  switch (d.content.index()) {
    case 0: p = validate_alert_content(std::get<AlertContent>(d.content)); break;
    case 1: p = validate_theme_content(std::get<ThemeContent>(d.content)); break;
    case 2: p = validate_scene(std::get<Scene>(d.content), "content"); break;
    default: p = validate_widget_design(std::get<WidgetContent>(d.content)); break;
  }
  if (p) return invalid(to_text(*p));
  return design_check::Ok{};
}

}  // namespace corvalith::core
