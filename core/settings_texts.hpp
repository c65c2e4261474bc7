// Small pieces the settings checks and defaults are built from: the fixed
// texts of the widget settings check, range texts, the look problems of the
// alert rule check, the unknown-token test, the end of a style block, the
// identifier test, counts with their noun, the whole-number argument of chat
// commands, timestamped lines, built-in default alert rules and the disk row
// of the pre-flight checklist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/error.hpp"
#include "core/alert_markup.hpp"
#include "core/alert_rule.hpp"
#include "core/checklist_row.hpp"
#include "core/template.hpp"

namespace corvalith::core {

// The settings of a widget whose wrong type or range has one fixed text.
enum class WidgetSetting : std::uint8_t {
  Goal, Label, Title, Sections, SectionEntry, Speed, Font, Platforms, PlatformEntry,
  MaxEmotes, Size, LifetimeS, Physics, DurationS, FontSize,
};

// "config.goal: must be a whole number, or empty for none.", ...
std::string_view widget_setting_text(WidgetSetting setting);

std::string label_template_error_text(const TemplateError& error);
std::string label_options_error_text(const json::Error& error);

// "size: must be 24 to 128 px." outside the range; the suffix is written as given.
std::optional<std::string> range_text(std::string_view name, std::uint32_t min, std::uint32_t max,
                                      std::string_view suffix, std::uint32_t value);
std::optional<std::string> percent_text(std::string_view name, std::uint8_t value);

RuleError unknown_token_problem(std::string_view id, std::string_view name);
RuleError look_problem(std::string_view id, std::string message);
RuleError custom_field_problem(std::string_view id, std::string message);
RuleError custom_html_problem(std::string_view id, std::string message);

// The first placeholder of the text that is neither a built-in alert token
// nor one of the look's custom fields.
std::optional<RuleError> first_unknown_token(std::string_view id, std::string_view text, const TokenSet& custom);

// The byte position of the next "</style" from `pos` on; `pos` moves past it.
std::optional<std::size_t> find_style_end(std::string_view text, std::size_t& pos);

// A byte that is not an ASCII letter, digit, "-" or "_".
bool has_non_identifier_char(std::string_view text) noexcept;

// "1 point", "2 points".
std::string count_text(std::uint64_t count, std::string_view singular, std::string_view plural);

// The amount a chat command was given: the default without one; nothing
// (invalid) unless it is a whole number of at most 1,000,000,000 either way.
std::optional<std::int64_t> whole_number_argument(std::optional<std::string_view> argument, std::int64_t fallback);

// Appends "12:30 label" or "1:02:03 label" and a line feed.
void timestamp_line(std::string& out, std::int64_t offset_ms, std::string_view label);

// One enabled rule for the kind, on every platform, with one default look
// (its id the rule's with "-default") and the kind's built-in sound.
AlertRule default_alert_rule(std::string_view id, std::string_view name, std::string_view kind,
                             std::string_view message);

// The built-in sound of an event kind: "glint" for a follow, ...
std::optional<std::string_view> builtin_sound_for_kind(std::string_view kind);

ChecklistRow disk_checklist_row(ChecklistStatus status, std::string detail, std::optional<ChecklistFix> fix);

}  // namespace corvalith::core
