// The check of a stream label's settings before the label task, the label
// refresh or a design link use them: member by member, the first problem as
// one text, and the typed options when all is well.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "base/json/error.hpp"
#include "base/json/value_fwd.hpp"
#include "core/labels/label_options.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

std::expected<LabelOptions, std::string> validate_label_config(const json::Value& config);

// The nine zones whose months labels can follow ("UTC", "Europe/London", ...).
std::span<const std::string_view> supported_time_zones();
bool is_supported_time_zone(std::string_view name);

std::string label_template_error_text(const TemplateError& error);
std::string label_options_error_text(const json::Error& error);

}  // namespace corvalith::core
