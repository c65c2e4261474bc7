/*
 * Supplies the texts, small parsers and default values that settings checks share. The check
 * helpers return nothing when a value is fine and a message or RuleError when it is not, so
 * callers can pass the result on directly. Default alert rules are put together from the kind's
 * built-in sound and a default look. The functions keep no state between calls; the two that work
 * step by step, the style search and the timestamp writer, change an argument of the caller
 * instead.
 */
#include "core/settings_texts.hpp"

#include <fmt/format.h>

#include "base/text/decimal.hpp"
#include "base/text/whitespace.hpp"
#include "core/variation_choice.hpp"

namespace corvalith::core {

// The views point at string literals and so stay valid for the whole run. The switch has no
// default case, which lets compilers warn when a new setting has no text.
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
  // Reached only with a value outside the listed settings; the result is then empty.
  return {};
}

std::string label_template_error_text(const TemplateError& error) {
  return "config.template: " + template_error_text(error) + ".";
}

std::string label_options_error_text(const json::Error& error) {
  return "config: invalid label options (" + error.message + ").";
}

std::optional<std::string> range_text(std::string_view name, std::uint32_t min, std::uint32_t max,
                                      std::string_view suffix, std::uint32_t value) {
  // Both ends are allowed: with 24 to 128, the values 24 and 128 pass while 23 and 129 give the
  // text.
  if (value >= min && value <= max) return std::nullopt;
  return fmt::format("{}: must be {} to {}{}.", name, min, max, suffix);
}

std::optional<std::string> percent_text(std::string_view name, std::uint8_t value) {
  // The value is unsigned, so only 101 to 255 can fail.
  return range_text(name, 0, 100, "", value);
}

RuleError unknown_token_problem(std::string_view id, std::string_view name) {
  return rule_error::UnknownToken{std::string(id), std::string(name)};
}
RuleError look_problem(std::string_view id, std::string message) {
  return rule_error::LookProblem{std::string(id), std::move(message)};
}
RuleError custom_field_problem(std::string_view id, std::string message) {
  return rule_error::CustomFieldProblem{std::string(id), std::move(message)};
}
RuleError custom_html_problem(std::string_view id, std::string message) {
  return rule_error::CustomHtmlProblem{std::string(id), std::move(message)};
}

std::optional<RuleError> first_unknown_token(std::string_view id, std::string_view text, const TokenSet& custom) {
  // Stops at the first name that is not known, so a text with several unknown tokens yields one
  // problem at a time.
  for (const std::string& name : find_text_tokens(text)) {
    if (!is_known_alert_token(name, custom)) return unknown_token_problem(id, name);
  }
  return std::nullopt;
}

std::optional<std::size_t> find_style_end(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  std::size_t at = text.find("</style", pos);
  if (at == std::string_view::npos) {
    // Moving to the end makes the next call return at once, so a loop over the matches finishes.
    pos = text.size();
    return std::nullopt;
  }
  // Seven is the length of "</style"; the ">" is not skipped. A match at 10 leaves pos at 17.
  pos = at + 7;
  return at;
}

// Works on bytes, so each byte of a non-ASCII UTF-8 character counts as a non-identifier
// character. Empty text gives false, so a caller that needs a non-empty name must check that
// separately.
bool has_non_identifier_char(std::string_view text) noexcept {
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return true;
  }
  return false;
}

std::string count_text(std::uint64_t count, std::string_view singular, std::string_view plural) {
  // Only exactly 1 takes the singular; zero reads "0 points".
  return fmt::format("{} {}", count, count == 1 ? singular : plural);
}

std::optional<std::int64_t> whole_number_argument(std::optional<std::string_view> argument, std::int64_t fallback) {
  // The fallback is for an absent argument only. One that is present but blank fails to parse and
  // gives nothing, as does "7a".
  if (!argument) return fallback;
  const auto value = base::parse_signed_decimal(base::trim(*argument));
  if (!value || *value > 1'000'000'000 || *value < -1'000'000'000) return std::nullopt;
  return value;
}

void timestamp_line(std::string& out, std::int64_t offset_ms, std::string_view label) {
  // Negative offsets become 0 and fractions of a second are cut off, so 59,999 ms shows as 0:59.
  const std::int64_t s = std::max<std::int64_t>(offset_ms, 0) / 1000;
  // The hour appears from 3600 s on. 750 s gives 12:30, with unpadded minutes; 3600 s gives
  // 1:00:00, where minutes are padded too.
  if (s < 3600) {
    out += fmt::format("{}:{:02} {}\n", s / 60, s % 60, label);
  } else {
    out += fmt::format("{}:{:02}:{:02} {}\n", s / 3600, s / 60 % 60, s % 60, label);
  }
}

// Returns the bare name; default_alert_rule adds the "builtin:" prefix. A kind without a sound of
// its own gives nothing.
std::optional<std::string_view> builtin_sound_for_kind(std::string_view kind) {
  if (kind == "follow") return "glint";
  if (kind == "subscription") return "cascade";
  if (kind == "gift_batch") return "bloom";
  if (kind == "platform_gift" || kind == "paid_message" || kind == "tip") return "tally";
  if (kind == "raid") return "lift";
  if (kind == "reward_redemption") return "pebble";
  return std::nullopt;
}

AlertRule default_alert_rule(std::string_view id, std::string_view name, std::string_view kind,
                             std::string_view message) {
  AlertRule rule;
  rule.id = std::string(id);
  rule.name = std::string(name);
  rule.enabled = true;
  rule.kinds = {std::string(kind)};
  rule.interrupt = false;
  Variation look = default_variation(std::string(id) + "-default", message);
  // For a kind without a built-in sound the look keeps the sound that default_variation gave it.
  if (auto sound = builtin_sound_for_kind(kind)) look.sound = "builtin:" + std::string(*sound);
  rule.variations = {std::move(look)};
  return rule;
}

ChecklistRow disk_checklist_row(ChecklistStatus status, std::string detail, std::optional<ChecklistFix> fix) {
  return {"disk", "Disk space", status, std::move(detail), std::move(fix)};
}

}  // namespace corvalith::core
