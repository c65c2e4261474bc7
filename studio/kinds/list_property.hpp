// The page's description of a setting picked from a list, each choice both the
// label shown and the value stored. The default is written as given, even when it
// isn't one of the choices.
#pragma once

#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

[[nodiscard]] json::Value list_property(std::string_view key, std::string_view label, std::string_view help,
                                        const std::vector<std::string_view>& choices, std::string_view fallback);

}  // namespace corvalith::studio
