// The settings check of the widget kinds whose pages read more than a theme:
// end credits, the emote wall, the chat highlight and the counter. Every
// other kind passes here. The first problem is one text for the user.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "core/widget.hpp"

namespace corvalith::core {

std::optional<std::string> validate_widget_config(WidgetKind kind, const json::Value& config);

// Member checks under the label "config"; a null member passes.
std::optional<std::string> check_config_choice(const json::Value& config, std::string_view key,
                                               std::span<const std::string_view> choices);
std::optional<std::string> check_config_choice_list(const json::Value& config, std::string_view key,
                                                    std::span<const std::string_view> choices);
std::optional<std::string> check_config_bool(const json::Value& config, std::string_view key);
// The empty text passes: the theme's own colour is used.
std::optional<std::string> check_config_colour(const json::Value& config, std::string_view key);

// "transparent", or "#" and 3, 4, 6 or 8 hexadecimal digits.
bool is_colour_value(std::string_view text);

}  // namespace corvalith::core
