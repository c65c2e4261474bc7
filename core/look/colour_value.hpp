// The colour texts a look, a layer or an alert field may hold.
#pragma once

#include <string_view>

namespace corvalith::core {

// "transparent", or "#" and 3, 4, 6 or 8 hexadecimal digits.
[[nodiscard]] bool is_colour_value(std::string_view text) noexcept;

}  // namespace corvalith::core
