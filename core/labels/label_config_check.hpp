// The check of a stream label's settings before the label task, the label
// refresh or a design link use them: member by member, the first problem,
// and the typed options when all is well.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/error.hpp"
#include "base/json/value_fwd.hpp"
#include "core/labels/label_options.hpp"
#include "core/look/choice_field.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

// The first problem of a label's settings.
namespace label_config_problem {
enum class Fixed : std::uint8_t {
  NotAnObject,       // "config: must be an object."
  NoSource,          // "config.source: pick a label source."
  TemplateNotText,   // "config.template: must be text."
  LongTemplate,      // "config.template: can be up to 240 characters."
  ThemeNotText,      // "config.theme: must be text."
  BadTheme,          // "config.theme: use a valid theme id."
  OffsetRange,       // "config.timezone_offset_min: must be -720 to 840 minutes."
  TrainWindowRange,  // "config.train_window_s: must be 10 to 3600 seconds."
  TrainStepRange,    // "config.train_step_s: must be 1 to 600 seconds."
  TrainMaxRange,     // "config.train_max_s: must be 10 to 7200 seconds."
  TrainMaxBelowWindow,  // "config.train_max_s: must be at least train_window_s."
  ThresholdRange,    // "config.train_threshold: must be 1 to 50 events."
};
struct UnknownSource { std::string name; };      // "config.source: unknown label source 'x'."
struct BadTemplate { TemplateError error; };     // "config.template: ... ."
struct BadChoice { ChoiceProblem problem; };     // the shared choice check's: "config.text_loop: ..."
struct BadOptions { json::Error error; };        // "config: invalid label options (...)."
struct UnsupportedZone { std::string zone; };    // "config.timezone: unsupported timezone 'x'."
}  // namespace label_config_problem

struct LabelConfigProblem
    : std::variant<label_config_problem::Fixed, label_config_problem::UnknownSource, label_config_problem::BadTemplate,
                   label_config_problem::BadChoice,
                   label_config_problem::BadOptions, label_config_problem::UnsupportedZone> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const LabelConfigProblem& problem);

[[nodiscard]] std::expected<LabelOptions, LabelConfigProblem> validate_label_config(const json::Value& config);

// The nine zones whose months labels can follow ("UTC", "Europe/London", ...).
std::span<const std::string_view> supported_time_zones();
bool is_supported_time_zone(std::string_view name);

std::string label_template_error_text(const TemplateError& error);
std::string label_options_error_text(const json::Error& error);

}  // namespace corvalith::core
