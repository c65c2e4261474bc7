// The order of encode groups: "main", "vertical", "twitch_eb", any other name
// (an empty one too), "light"; groups of one rank by their names' bytes.
#pragma once

#include <string_view>

namespace corvalith::golive {

[[nodiscard]] bool encode_group_before(std::string_view a, std::string_view b);

}  // namespace corvalith::golive
