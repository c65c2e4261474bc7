// The settings check of the widget kinds whose pages read more than a theme:
// end credits, the emote wall, the chat highlight and the counter. Every
// other kind passes here. The first problem is the answer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <cstdint>

#include "base/json/value_fwd.hpp"
#include "core/design/checks/design_problem.hpp"
#include "core/design/widget.hpp"

namespace corvalith::core {

[[nodiscard]] std::optional<DesignProblem> validate_widget_config(WidgetKind kind, const json::Value& config);

// Member checks under the label "config"; a null member passes.
[[nodiscard]] std::optional<DesignProblem> check_config_choice(const json::Value& config, std::string_view key,
                                               std::span<const std::string_view> choices);
[[nodiscard]] std::optional<DesignProblem> check_config_choice_list(const json::Value& config, std::string_view key,
                                                    std::span<const std::string_view> choices);
[[nodiscard]] std::optional<DesignProblem> check_config_bool(const json::Value& config, std::string_view key);
// The empty text passes: the theme's own colour is used.
[[nodiscard]] std::optional<DesignProblem> check_config_colour(const json::Value& config, std::string_view key);

// "config.goal: must be a whole number, or empty for none.", ...
[[nodiscard]] std::string widget_setting_text(WidgetSetting setting);

// "size: must be 24 to 128 px." outside the range; the suffix is written as given.
[[nodiscard]] std::optional<DesignProblem> range_text(std::string_view name, std::uint32_t min, std::uint32_t max,
                                                      std::string_view suffix, std::uint32_t value);
[[nodiscard]] std::optional<DesignProblem> percent_text(std::string_view name, std::uint8_t value);

}  // namespace corvalith::core
