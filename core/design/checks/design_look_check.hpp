// The check of an alert design's looks for one event: how many, one default
// look, each look's id, name and condition, and every drawn member of its
// look (media, offsets, texts, font, colours, timings, motion, sound, speech
// and CSS). The first problem names the exact place in the design.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/design/checks/design_problem.hpp"
#include "core/design/design.hpp"
#include "core/model/condition.hpp"

namespace corvalith::core {

// `label` is "content.events.follow" or "content.platform_events.kick.sub".
[[nodiscard]] std::optional<DesignProblem> validate_event_looks(std::string_view label, std::span<const DesignVariation> variations);
[[nodiscard]] std::optional<DesignProblem> validate_condition(std::string_view label, const Condition& c, std::size_t depth);
[[nodiscard]] std::optional<DesignProblem> check_template_field(std::string_view label, std::string_view text, std::size_t max_chars);
[[nodiscard]] std::optional<DesignProblem> check_float_range(std::string_view label, double value, double min, double max);

}  // namespace corvalith::core
