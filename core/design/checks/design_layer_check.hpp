// The checks of a design layer's settings (picture, video, text, shape,
// frame, webcam, brand mark, motion background, music, sound) and of a
// design's style object, so a design from outside only holds values the
// overlay pages can draw. Each gives the first problem.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value_fwd.hpp"
#include "core/design/checks/design_problem.hpp"

namespace corvalith::core {

[[nodiscard]] std::optional<DesignProblem> validate_layer_config(const json::Value& config);
// The style object of a design or a widget ("config.style...").
[[nodiscard]] std::optional<DesignProblem> validate_design_style(const json::Value& style);

// "asset:" and a library path, or a media id of 1 to 64 letters and digits.
bool is_media_ref(std::string_view text);
// 1 to 60 letters, digits, single spaces and hyphens, no space at the ends.
bool is_font_name(std::string_view text);

[[nodiscard]] std::optional<DesignProblem> check_colour_value(std::string_view label, std::string_view text);
[[nodiscard]] std::optional<DesignProblem> check_media_value(std::string_view label, std::string_view text);
[[nodiscard]] std::optional<DesignProblem> check_font_value(std::string_view label, std::string_view text);

// One member of an object under a label; absent and null are not tested.
[[nodiscard]] std::optional<DesignProblem> check_bool_field(const json::Value& obj, std::string_view label, std::string_view key);
[[nodiscard]] std::optional<DesignProblem> check_number_field(const json::Value& obj, std::string_view label, std::string_view key,
                                              double min, double max);
[[nodiscard]] std::optional<DesignProblem> check_colour_field(const json::Value& obj, std::string_view label, std::string_view key);

// The layer's "anim" member, when it has one.
const json::Value* layer_anim_lookup(const json::Value& config);

}  // namespace corvalith::core
