/*
 * Checks a label's JSON configuration and returns either the typed options or the first problem
 * found. validate_label_config looks at the raw JSON first, where it can name the field at fault,
 * then reads the options into their type and checks zones and ranges on the result. to_text turns
 * a problem into the sentence to show. Since checking stops at the first problem, the order of the
 * checks decides which message a config with several mistakes gets.
 */
#include "core/labels/label_config_check.hpp"

#include <fmt/format.h>

#include "base/json/codec.hpp"
#include "base/json/error.hpp"
#include "base/json/value.hpp"
#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "core/look/alert_anim.hpp"
#include "core/look/choice_field.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

namespace {

// Both the list handed out and the check on a config read this array, so a zone added here is
// offered and accepted at once.
constexpr std::string_view kZones[] = {"UTC", "Asia/Tokyo", "Asia/Kolkata", "Europe/London", "Europe/Berlin",
                                       "America/New_York", "America/Chicago", "America/Los_Angeles",
                                       "Australia/Sydney"};

using Result = std::expected<LabelOptions, LabelConfigProblem>;
namespace problem = label_config_problem;
using Fixed = label_config_problem::Fixed;

// Accepts 1 to 40 ASCII letters, digits, hyphens or underscores. It checks the form only, not
// whether such a theme exists.
bool valid_theme(std::string_view t) {
  if (t.empty() || t.size() > 40) return false;
  for (char c : t) {
    if (!(base::is_ascii_alnum(c) || c == '-' || c == '_')) return false;
  }
  return true;
}

}  // namespace

std::span<const std::string_view> supported_time_zones() { return kZones; }

// The match is exact, case included: "utc" is refused although "UTC" is listed.
bool is_supported_time_zone(std::string_view name) {
  for (auto z : kZones) {
    if (z == name) return true;
  }
  return false;
}

std::string to_text(const LabelConfigProblem& p) {
  // The cast at the end gives std::visit the plain variant that LabelConfigProblem is built on.
  // Each alternative needs its own branch here, or the call does not compile.
  return std::visit(
      base::Overload{
          [](Fixed f) -> std::string {
            switch (f) {
              case Fixed::NotAnObject: return "config: must be an object.";
              case Fixed::NoSource: return "config.source: pick a label source.";
              case Fixed::TemplateNotText: return "config.template: must be text.";
              case Fixed::LongTemplate: return "config.template: can be up to 240 characters.";
              case Fixed::ThemeNotText: return "config.theme: must be text.";
              case Fixed::BadTheme: return "config.theme: use a valid theme id.";
              case Fixed::OffsetRange: return "config.timezone_offset_min: must be -720 to 840 minutes.";
              case Fixed::TrainWindowRange: return "config.train_window_s: must be 10 to 3600 seconds.";
              case Fixed::TrainStepRange: return "config.train_step_s: must be 1 to 600 seconds.";
              case Fixed::TrainMaxRange: return "config.train_max_s: must be 10 to 7200 seconds.";
              case Fixed::TrainMaxBelowWindow: return "config.train_max_s: must be at least train_window_s.";
              case Fixed::ThresholdRange: return "config.train_threshold: must be 1 to 50 events.";
            }
            // Only a value outside the enumeration gets here; a new Fixed problem needs its case
            // above or its message will be empty.
            return {};
          },
          [](const problem::UnknownSource& e) { return fmt::format("config.source: unknown label source '{}'.", e.name); },
          [](const problem::BadTemplate& e) { return label_template_error_text(e.error); },
          [](const problem::BadChoice& e) { return to_text(e.problem); },
          [](const problem::BadOptions& e) { return fmt::format("config: invalid label options ({}).", json::to_text(e.error)); },
          [](const problem::UnsupportedZone& e) { return fmt::format("config.timezone: unsupported timezone '{}'.", e.zone); },
      },
      static_cast<const LabelConfigProblem::variant&>(p));
}

Result validate_label_config(const json::Value& config) {
  // Builds the result directly in its error state, so the checks below can pass a Fixed value or a
  // detailed problem alike.
  const auto fail = [](LabelConfigProblem p) { return Result(std::unexpect, std::move(p)); };
  if (!config.is_object()) return fail(Fixed::NotAnObject);
  const auto source = config.find("source");
  // The end test has to come first, because the iterator may not be read when the key is missing.
  // A missing source and one that is not text give the same problem.
  if (source == config.end() || !source->is_string()) return fail(Fixed::NoSource);
  const auto& source_name = source->get_ref<const std::string&>();
  if (!parse_label_source(source_name)) return fail(problem::UnknownSource{source_name});

  // The template is optional: without the key these checks are skipped, but a null under it is
  // still refused as not text.
  if (const auto t = config.find("template"); t != config.end()) {
    if (!t->is_string()) return fail(Fixed::TemplateNotText);
    const auto& text = t->get_ref<const std::string&>();
    // Counts characters, not bytes, so accented or non-Latin text gets the same 240. Checking
    // length first also keeps overlong text from the parser.
    if (base::count_chars(text) > 240) return fail(Fixed::LongTemplate);
    // Parsed only to find errors; the parts are thrown away when the template is good.
    if (auto parts = parse_template(text); !parts)
      return fail(problem::BadTemplate{std::move(parts.error())});
  }
  if (const auto t = config.find("theme"); t != config.end()) {
    if (!t->is_string()) return fail(Fixed::ThemeNotText);
    if (!valid_theme(t->get_ref<const std::string&>())) return fail(Fixed::BadTheme);
  }
  // The allowed words come from the enumeration's own wire names, so a new animation is accepted
  // without a second list to update. A returned value is the problem; an empty one means the field
  // passed.
  if (auto p = check_choice_field(config, "config", "text_anim", json::enum_form<TextAnim>().wire))
    return fail(problem::BadChoice{std::move(*p)});
  if (auto p = check_choice_field(config, "config", "text_loop", json::enum_form<TextLoop>().wire))
    return fail(problem::BadChoice{std::move(*p)});

  // From here on the checks use typed values, so they cover what the read produced rather than the
  // raw fields.
  auto options = read_label_options(config);
  if (!options) return fail(problem::BadOptions{std::move(options.error())});
  const LabelOptions& o = *options;
  if (o.timezone && !is_supported_time_zone(*o.timezone))
    return fail(problem::UnsupportedZone{*o.timezone});
  // The limits are UTC-12:00 and UTC+14:00 in minutes, both included: 840 passes and 841 does not.
  if (o.timezone_offset_min < -720 || o.timezone_offset_min > 840)
    return fail(Fixed::OffsetRange);
  // Each train field is held to its own range before the two are compared, so an out-of-range
  // window is reported as such and not as a mismatch.
  if (o.train_window_s < 10 || o.train_window_s > 3600) return fail(Fixed::TrainWindowRange);
  if (o.train_step_s < 1 || o.train_step_s > 600) return fail(Fixed::TrainStepRange);
  if (o.train_max_s < 10 || o.train_max_s > 7200) return fail(Fixed::TrainMaxRange);
  // Equal values pass. A window of 300 with a maximum of 200 fails here, although each is within
  // its own range.
  if (o.train_max_s < o.train_window_s) return fail(Fixed::TrainMaxBelowWindow);
  if (o.train_threshold < 1 || o.train_threshold > 50) return fail(Fixed::ThresholdRange);
  return std::move(*options);
}

// Puts the field name in front and the closing full stop behind; to_text uses it too, so a
// template error reads the same from either.
std::string label_template_error_text(const TemplateError& error) {
  return "config.template: " + template_error_text(error) + ".";
}

// Uses the error's message field alone, whereas to_text passes the whole error to json::to_text
// for its sentence.
std::string label_options_error_text(const json::Error& error) {
  return "config: invalid label options (" + error.message + ").";
}

}  // namespace corvalith::core
