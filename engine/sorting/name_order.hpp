// The order of lists sorted by name: ASCII case ignored.
#pragma once

#include <string_view>

namespace corvalith::engine {

// Compares the ASCII-lowercased texts byte by byte, a common prefix first.
[[nodiscard]] bool name_before_ignoring_case(std::string_view a, std::string_view b);

}  // namespace corvalith::engine
