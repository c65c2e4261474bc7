/*
 * Checks the settings of the four widget kinds that have rules here and reports the first one that
 * can't be kept. validate_widget_config checks the shape and the theme, then hands the object to
 * one function per kind, which reads its keys in a fixed order and stops at the first problem, so
 * an empty optional means that every check passed. Whether null counts as left out depends on the
 * lookup a check uses: given() skips it, while present() passes it on to the type test, which
 * refuses it. Keys without a rule are ignored.
 */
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

using Problem = std::optional<DesignProblem>;
using design_problem::Fixed;
using Names = std::span<const std::string_view>;

constexpr std::string_view kThemes[] = {"molten", "daylight", "arcade", "minimal", "sticker"};
constexpr std::string_view kSections[] = {"followers", "subs", "gifters", "tippers", "raiders", "mods"};
// A fourth name would also need the limit of 3 in emote_wall and the text of Fixed::WallPlatforms
// changed; the counter takes its limit from the list.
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

// Counts characters rather than bytes. A line break is a control character, so refusing those
// keeps the text on one line.
bool one_line_within(const std::string& s, std::size_t max) {
  return !base::has_control(s) && base::count_chars(s) <= max;
}

// The one text of a wrong type or range.
Problem fixed(WidgetSetting setting) {
  return field_problem(fmt::format("config.{}", widget_setting_key(setting)), design_problem::Setting{setting});
}

DesignProblem config_problem(std::string_view key, design_problem::Reason reason) {
  return field_problem(fmt::format("config.{}", key), std::move(reason));
}

// NaN has to go here, since both comparisons of a range test are false for it and it would pass as
// in range.
bool finite_number(const json::Value& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// A JSON unsigned integer within [min, max]; `whole` tells whether it was one at all.
bool whole_within(const json::Value& v, std::uint64_t min, std::uint64_t max, bool& whole) {
  // A non-negative integer, however the value was built.
  whole = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  // `whole` is already set, so the caller can pick its text. For 24 to 128, the value 200 leaves
  // it true and gets the range text, while 64.5 or -5 leaves it false and gets the type text.
  if (!whole) return false;
  const auto n = v.get<std::uint64_t>();
  return n >= min && n <= max;
}

// The `too_long` reason also answers for control characters, so its text has to cover both the
// single line and the length, and `max` has to match the number it names.
Problem one_line_text(const json::Value& c, std::string_view key, std::size_t max, Fixed too_long) {
  const json::Value* v = given(c, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return config_problem(key, Fixed::MustBeText);
  if (!one_line_within(v->get_ref<const std::string&>(), max)) return config_problem(key, too_long);
  return std::nullopt;
}

// Null is fine for the title, font, colours and loop, but not for sections or speed.
Problem end_credits(const json::Value& c) {
  if (auto p = one_line_text(c, "title", 80, Fixed::HeadingLine)) return p;
  if (const json::Value* s = present(c, "sections")) {
    if (!s->is_array()) return fixed(WidgetSetting::Sections);
    // Six is the number of names in kSections, so a longer list could only repeat one or hold an
    // unknown one.
    if (s->empty() || s->size() > 6) return config_problem("sections", Fixed::SectionCount);
    std::set<std::string> seen;
    for (const auto& e : *s) {
      if (!e.is_string()) return fixed(WidgetSetting::SectionEntry);
      const auto& name = e.get_ref<const std::string&>();
      if (!in(kSections, name)) return config_problem("sections", design_problem::UnknownSection{name});
      // insert reports false for a name already seen: ["subs", "mods", "subs"] stops at the third
      // entry.
      if (!seen.insert(name).second) return config_problem("sections", design_problem::ListedTwice{name});
    }
  }
  if (const json::Value* v = present(c, "speed")) {
    if (!finite_number(*v)) return fixed(WidgetSetting::Speed);
    const double x = v->get<double>();
    if (x < 20 || x > 300) return config_problem("speed", Fixed::ScrollSpeed);
  }
  if (const json::Value* v = given(c, "font")) {
    if (!v->is_string()) return fixed(WidgetSetting::Font);
    if (!is_font_name(v->get_ref<const std::string&>()))
      return config_problem("font", Fixed::BuiltInFont);
  }
  for (std::string_view key : {"text_color", "accent_color", "background"}) {
    if (auto p = check_config_colour(c, key)) return p;
  }
  return check_config_bool(c, "loop");
}

Problem emote_wall(const json::Value& c) {
  if (const json::Value* v = present(c, "platforms")) {
    if (!v->is_array()) return fixed(WidgetSetting::Platforms);
    // An empty list passes here, unlike the sections of the credits or the platforms of a counter.
    if (v->size() > 3) return config_problem("platforms", Fixed::WallPlatforms);
    std::set<std::string> seen;
    for (const auto& e : *v) {
      if (!e.is_string()) return fixed(WidgetSetting::PlatformEntry);
      const auto& p = e.get_ref<const std::string&>();
      if (!in(kWallPlatforms, p)) return config_problem("platforms", Fixed::WallPlatforms);
      if (!seen.insert(p).second) return config_problem("platforms", design_problem::ListedTwice{p});
    }
  }
  bool whole = false;
  if (const json::Value* v = present(c, "max_emotes"); v && !whole_within(*v, 5, 120, whole))
    return fixed(WidgetSetting::MaxEmotes);
  if (const json::Value* v = present(c, "size"); v && !whole_within(*v, 24, 128, whole))
    return whole ? config_problem("size", Fixed::EmoteSize) : fixed(WidgetSetting::Size);
  if (const json::Value* v = present(c, "lifetime_s")) {
    if (!finite_number(*v)) return fixed(WidgetSetting::LifetimeS);
    const double x = v->get<double>();
    if (x < 1 || x > 20) return config_problem("lifetime_s", Fixed::Lifetime);
  }
  if (const json::Value* v = present(c, "physics")) {
    if (!v->is_string()) return fixed(WidgetSetting::Physics);
    if (!in(kPhysics, v->get_ref<const std::string&>())) return config_problem("physics", Fixed::PhysicsChoice);
  }
  return std::nullopt;
}

Problem chat_highlight(const json::Value& c) {
  bool whole = false;
  // Null means staying until dismissed, so it skips the check. A 0 doesn't mean that and is
  // refused as below 5.
  if (const json::Value* v = given(c, "duration_s"); v && !whole_within(*v, 5, 3600, whole))
    return fixed(WidgetSetting::DurationS);
  if (const json::Value* v = present(c, "font_size"); v && !whole_within(*v, 14, 48, whole))
    return whole ? config_problem("font_size", Fixed::HighlightFontSize) : fixed(WidgetSetting::FontSize);
  if (auto p = check_config_bool(c, "show_badges")) return p;
  return check_config_bool(c, "show_platform");
}

Problem counter(const json::Value& c) {
  if (auto p = check_config_choice(c, "preset", kPresets)) return p;
  if (auto p = check_config_choice(c, "look", kLooks)) return p;
  if (auto p = check_config_choice(c, "motion", kMotions)) return p;
  if (auto p = check_config_choice_list(c, "platforms", kWallPlatforms)) return p;
  if (auto p = check_config_choice_list(c, "metrics", kMetrics)) return p;
  if (auto p = one_line_text(c, "label", 40, Fixed::LabelLine)) return p;
  bool whole = false;
  // A goal of 0 is whole but below 1 and gets the range text; "100" as text gets the type text.
  if (const json::Value* v = given(c, "goal"); v && !whole_within(*v, 1, 100'000'000, whole))
    return whole ? config_problem("goal", Fixed::GoalRange) : fixed(WidgetSetting::Goal);
  return std::nullopt;
}

}  // namespace

// The problem keeps the span of `choices`, not a copy, so the list must outlive it.
Problem check_config_choice(const json::Value& config, std::string_view key, Names choices) {
  const json::Value* v = given(config, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return config_problem(key, Fixed::MustBeText);
  if (in(choices, v->get_ref<const std::string&>())) return std::nullopt;
  return config_problem(key, design_problem::Choose{choices});
}

Problem check_config_choice_list(const json::Value& config, std::string_view key, Names choices) {
  const json::Value* v = given(config, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_array()) return config_problem(key, Fixed::MustBeList);
  // The limit follows the list itself: three entries for the two metrics must hold a repeat or an
  // unknown name, so they are refused before being read.
  if (v->empty() || v->size() > choices.size()) return config_problem(key, design_problem::ChooseAtLeastOne{choices});
  std::set<std::string> seen;
  for (const auto& e : *v) {
    if (!e.is_string()) return config_problem(key, Fixed::EachEntryText);
    const auto& s = e.get_ref<const std::string&>();
    if (!in(choices, s)) return config_problem(key, design_problem::ChooseFrom{choices});
    if (!seen.insert(s).second) return config_problem(key, design_problem::ListedTwice{s});
  }
  return std::nullopt;
}

Problem check_config_bool(const json::Value& config, std::string_view key) {
  const json::Value* v = given(config, key);
  if (v == nullptr || v->is_boolean()) return std::nullopt;
  return config_problem(key, Fixed::MustBeBool);
}

// An empty text counts as cleared and passes, as null does. A wrong type and a malformed text get
// different reasons.
Problem check_config_colour(const json::Value& config, std::string_view key) {
  const json::Value* v = given(config, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return config_problem(key, Fixed::HexColour);
  const auto& s = v->get_ref<const std::string&>();
  if (s.empty() || is_colour_value(s)) return std::nullopt;
  return config_problem(key, Fixed::HexColourOrClear);
}

Problem validate_widget_config(WidgetKind kind, const json::Value& config) {
  // Other kinds pass unread, even when their config isn't an object.
  if (kind != WidgetKind::EndCredits && kind != WidgetKind::EmoteWall && kind != WidgetKind::ChatHighlight &&
      kind != WidgetKind::Counter)
    return std::nullopt;
  if (!config.is_object()) return field_problem("config", Fixed::MustBeObject);
  if (const json::Value* t = given(config, "theme")) {
    if (!t->is_string()) return config_problem("theme", Fixed::MustBeText);
    if (!in(kThemes, t->get_ref<const std::string&>())) return config_problem("theme", Fixed::ThemeChoice);
  }
  // The default can only be Counter, since the guard above let just four kinds through. A kind
  // added to the guard without a case here would be checked as a counter.
  switch (kind) {
    case WidgetKind::EndCredits: return end_credits(config);
    case WidgetKind::EmoteWall: return emote_wall(config);
    case WidgetKind::ChatHighlight: return chat_highlight(config);
    default: return counter(config);
  }
}

// Gives the same line as to_text does for the problem that fixed() builds, such as "config.goal:
// must be a whole number, or empty for none.".
std::string widget_setting_text(WidgetSetting setting) {
  return fmt::format("config.{}: {}", widget_setting_key(setting), widget_setting_reason(setting));
}

// Both ends are allowed. The name is used as given, without a "config." prefix, and the reason
// keeps only a view of `suffix`, so pass a literal.
std::optional<DesignProblem> range_text(std::string_view name, std::uint32_t min, std::uint32_t max,
                                        std::string_view suffix, std::uint32_t value) {
  if (value >= min && value <= max) return std::nullopt;
  return field_problem(std::string(name), design_problem::WholeRange{min, max, suffix});
}

// Only 101 to 255 can fail, as the type has no negative values. The empty suffix leaves the text
// without a percent sign.
std::optional<DesignProblem> percent_text(std::string_view name, std::uint8_t value) {
  return range_text(name, 0, 100, "", value);
}

}  // namespace corvalith::core
