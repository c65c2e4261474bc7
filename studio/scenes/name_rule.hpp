// The one rule for the name of anything the Studio names: sources, scenes, groups,
// filters and the projectors that show them.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalith::studio {

inline constexpr std::size_t kLongestName = 100;  // characters, not bytes

// 1 to 100 characters of UTF-8, no white space at either end, no control character.
[[nodiscard]] bool is_good_name(std::string_view name);

}  // namespace corvalith::studio
