#include "core/design/checks/widget_config_check.hpp"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/design/checks/design_layer_check.hpp"
#include "core/look/colour_value.hpp"

namespace corvalith::core {

namespace {

using Problem = std::optional<std::string>;
using Names = std::span<const std::string_view>;

constexpr std::string_view kThemes[] = {"molten", "daylight", "arcade", "minimal", "sticker"};
constexpr std::string_view kSections[] = {"followers", "subs", "gifters", "tippers", "raiders", "mods"};
constexpr std::string_view kWallPlatforms[] = {"twitch", "youtube", "kick"};
constexpr std::string_view kPhysics[] = {"bounce", "rain", "fountain"};
constexpr std::string_view kPresets[] = {"followers", "paid_subs", "custom"};
constexpr std::string_view kLooks[] = {"big_number", "compact_pill", "flip", "per_platform"};
constexpr std::string_view kMotions[] = {"roll", "pop", "none"};
constexpr std::string_view kMetrics[] = {"followers", "paid_subs"};

bool in(Names names, std::string_view s) {
  for (auto n : names) {
    if (n == s) return true;
  }
  return false;
}

// Present, null included.
const json::Value* present(const json::Value& obj, std::string_view key) {
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Present and not null.
const json::Value* given(const json::Value& obj, std::string_view key) {
  const json::Value* v = present(obj, key);
  return v != nullptr && !v->is_null() ? v : nullptr;
}

bool one_line_within(const std::string& s, std::size_t max) {
  return !base::has_control(s) && base::count_chars(s) <= max;
}

// The one text of a wrong type or range.
Problem fixed(WidgetSetting setting) { return std::string(widget_setting_text(setting)); }

bool finite_number(const json::Value& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// A JSON unsigned integer within [min, max]; `whole` tells whether it was one at all.
bool whole_within(const json::Value& v, std::uint64_t min, std::uint64_t max, bool& whole) {
  // A non-negative integer, however the value was built.
  whole = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  if (!whole) return false;
  const auto n = v.get<std::uint64_t>();
  return n >= min && n <= max;
}

Problem one_line_text(const json::Value& c, std::string_view key, std::size_t max, std::string_view too_long) {
  const json::Value* v = given(c, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return fmt::format("config.{}: must be text.", key);
  if (!one_line_within(v->get_ref<const std::string&>(), max)) return std::string(too_long);
  return std::nullopt;
}

Problem end_credits(const json::Value& c) {
  if (auto p = one_line_text(c, "title", 80, "config.title: keep the heading on one line up to 80 characters.")) return p;
  if (const json::Value* s = present(c, "sections")) {
    if (!s->is_array()) return fixed(WidgetSetting::Sections);
    if (s->empty() || s->size() > 6) return "config.sections: choose 1 to 6 credits sections.";
    std::set<std::string> seen;
    for (const auto& e : *s) {
      if (!e.is_string()) return fixed(WidgetSetting::SectionEntry);
      const auto& name = e.get_ref<const std::string&>();
      if (!in(kSections, name)) return fmt::format("config.sections: unknown section '{}'.", name);
      if (!seen.insert(name).second) return fmt::format("config.sections: '{}' is listed twice.", name);
    }
  }
  if (const json::Value* v = present(c, "speed")) {
    if (!finite_number(*v)) return fixed(WidgetSetting::Speed);
    const double x = v->get<double>();
    if (x < 20 || x > 300) return "config.speed: scroll speed must be between 20 and 300.";
  }
  if (const json::Value* v = given(c, "font")) {
    if (!v->is_string()) return fixed(WidgetSetting::Font);
    if (!is_font_name(v->get_ref<const std::string&>()))
      return "config.font: choose one of the built-in fonts or \"system\".";
  }
  for (std::string_view key : {"text_color", "accent_color", "background"}) {
    if (auto p = check_config_colour(c, key)) return p;
  }
  return check_config_bool(c, "loop");
}

Problem emote_wall(const json::Value& c) {
  if (const json::Value* v = present(c, "platforms")) {
    if (!v->is_array()) return fixed(WidgetSetting::Platforms);
    if (v->size() > 3) return "config.platforms: choose from twitch, youtube and kick.";
    std::set<std::string> seen;
    for (const auto& e : *v) {
      if (!e.is_string()) return fixed(WidgetSetting::PlatformEntry);
      const auto& p = e.get_ref<const std::string&>();
      if (!in(kWallPlatforms, p)) return "config.platforms: choose from twitch, youtube and kick.";
      if (!seen.insert(p).second) return fmt::format("config.platforms: '{}' is listed twice.", p);
    }
  }
  bool whole = false;
  if (const json::Value* v = present(c, "max_emotes"); v && !whole_within(*v, 5, 120, whole))
    return fixed(WidgetSetting::MaxEmotes);
  if (const json::Value* v = present(c, "size"); v && !whole_within(*v, 24, 128, whole))
    return whole ? "config.size: must be between 24 and 128 px." : fixed(WidgetSetting::Size);
  if (const json::Value* v = present(c, "lifetime_s")) {
    if (!finite_number(*v)) return fixed(WidgetSetting::LifetimeS);
    const double x = v->get<double>();
    if (x < 1 || x > 20) return "config.lifetime_s: must be between 1 and 20 seconds.";
  }
  if (const json::Value* v = present(c, "physics")) {
    if (!v->is_string()) return fixed(WidgetSetting::Physics);
    if (!in(kPhysics, v->get_ref<const std::string&>())) return "config.physics: choose bounce, rain or fountain.";
  }
  return std::nullopt;
}

Problem chat_highlight(const json::Value& c) {
  bool whole = false;
  if (const json::Value* v = given(c, "duration_s"); v && !whole_within(*v, 5, 3600, whole))
    return fixed(WidgetSetting::DurationS);
  if (const json::Value* v = present(c, "font_size"); v && !whole_within(*v, 14, 48, whole))
    return whole ? "config.font_size: must be between 14 and 48 px."
                 : fixed(WidgetSetting::FontSize);
  if (auto p = check_config_bool(c, "show_badges")) return p;
  return check_config_bool(c, "show_platform");
}

Problem counter(const json::Value& c) {
  if (auto p = check_config_choice(c, "preset", kPresets)) return p;
  if (auto p = check_config_choice(c, "look", kLooks)) return p;
  if (auto p = check_config_choice(c, "motion", kMotions)) return p;
  if (auto p = check_config_choice_list(c, "platforms", kWallPlatforms)) return p;
  if (auto p = check_config_choice_list(c, "metrics", kMetrics)) return p;
  if (auto p = one_line_text(c, "label", 40, "config.label: keep the label on one line up to 40 characters.")) return p;
  bool whole = false;
  if (const json::Value* v = given(c, "goal"); v && !whole_within(*v, 1, 100'000'000, whole))
    return whole ? "config.goal: must be between 1 and 100000000, or empty for none."
                 : fixed(WidgetSetting::Goal);
  return std::nullopt;
}

}  // namespace

Problem check_config_choice(const json::Value& config, std::string_view key, Names choices) {
  const json::Value* v = given(config, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return fmt::format("config.{}: must be text.", key);
  if (in(choices, v->get_ref<const std::string&>())) return std::nullopt;
  return fmt::format("config.{}: choose {}.", key, fmt::join(choices, ", "));
}

Problem check_config_choice_list(const json::Value& config, std::string_view key, Names choices) {
  const json::Value* v = given(config, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_array()) return fmt::format("config.{}: must be a list.", key);
  if (v->empty() || v->size() > choices.size())
    return fmt::format("config.{}: choose at least one of {}.", key, fmt::join(choices, ", "));
  std::set<std::string> seen;
  for (const auto& e : *v) {
    if (!e.is_string()) return fmt::format("config.{}: each entry must be text.", key);
    const auto& s = e.get_ref<const std::string&>();
    if (!in(choices, s)) return fmt::format("config.{}: choose from {}.", key, fmt::join(choices, ", "));
    if (!seen.insert(s).second) return fmt::format("config.{}: '{}' is listed twice.", key, s);
  }
  return std::nullopt;
}

Problem check_config_bool(const json::Value& config, std::string_view key) {
  const json::Value* v = given(config, key);
  if (v == nullptr || v->is_boolean()) return std::nullopt;
  return fmt::format("config.{}: must be true or false.", key);
}

Problem check_config_colour(const json::Value& config, std::string_view key) {
  const json::Value* v = given(config, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return fmt::format("config.{}: must be a hex colour like #eef0f5.", key);
  const auto& s = v->get_ref<const std::string&>();
  if (s.empty() || is_colour_value(s)) return std::nullopt;
  return fmt::format("config.{}: use a hex colour like #eef0f5 or clear it for the theme default.", key);
}

Problem validate_widget_config(WidgetKind kind, const json::Value& config) {
  if (kind != WidgetKind::EndCredits && kind != WidgetKind::EmoteWall && kind != WidgetKind::ChatHighlight &&
      kind != WidgetKind::Counter)
    return std::nullopt;
  if (!config.is_object()) return "config: must be an object.";
  if (const json::Value* t = given(config, "theme")) {
    if (!t->is_string()) return "config.theme: must be text.";
    if (!in(kThemes, t->get_ref<const std::string&>()))
      return "config.theme: choose molten, daylight, arcade, minimal or sticker.";
  }
  switch (kind) {
    case WidgetKind::EndCredits: return end_credits(config);
    case WidgetKind::EmoteWall: return emote_wall(config);
    case WidgetKind::ChatHighlight: return chat_highlight(config);
    default: return counter(config);
  }
}

std::string_view widget_setting_text(WidgetSetting setting) {
  switch (setting) {
    case WidgetSetting::Goal: return "config.goal: must be a whole number, or empty for none.";
    case WidgetSetting::Label: return "config.label: must be text.";
    case WidgetSetting::Title: return "config.title: must be text.";
    case WidgetSetting::Sections: return "config.sections: must be a list of sections.";
    case WidgetSetting::SectionEntry: return "config.sections: each section must be text.";
    case WidgetSetting::Speed: return "config.speed: scroll speed must be a number from 20 to 300.";
    case WidgetSetting::Font: return "config.font: must be a font name.";
    case WidgetSetting::Platforms: return "config.platforms: must be a list of platforms.";
    case WidgetSetting::PlatformEntry: return "config.platforms: each platform must be text.";
    case WidgetSetting::MaxEmotes: return "config.max_emotes: must be a whole number from 5 to 120.";
    case WidgetSetting::Size: return "config.size: must be a whole number from 24 to 128 px.";
    case WidgetSetting::LifetimeS: return "config.lifetime_s: must be a number from 1 to 20 seconds.";
    case WidgetSetting::Physics: return "config.physics: must be bounce, rain or fountain.";
    case WidgetSetting::DurationS:
      return "config.duration_s: leave empty to stay until dismissed, or pick 5 to 3600 seconds.";
    case WidgetSetting::FontSize: return "config.font_size: must be a whole number from 14 to 48 px.";
  }
  return {};
}

std::optional<std::string> range_text(std::string_view name, std::uint32_t min, std::uint32_t max,
                                      std::string_view suffix, std::uint32_t value) {
  if (value >= min && value <= max) return std::nullopt;
  return fmt::format("{}: must be {} to {}{}.", name, min, max, suffix);
}

std::optional<std::string> percent_text(std::string_view name, std::uint8_t value) {
  return range_text(name, 0, 100, "", value);
}

}  // namespace corvalith::core
