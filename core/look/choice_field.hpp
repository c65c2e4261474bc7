// A settings member that must be one of a list of names (a layer's fit, a
// label's text animation): absent and null pass, anything else names the
// member and the names it may take.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value_fwd.hpp"

namespace corvalith::core {

// "config.fit: must be text." or "config.fit: \"Big\" isn't one of cover, contain, fill."
[[nodiscard]] std::optional<std::string> check_choice_field(const json::Value& obj, std::string_view label,
                                                            std::string_view key,
                                                            std::span<const std::string_view> choices);

}  // namespace corvalith::core
