// The fixed order of an encode plan's groups: the main encode, the vertical
// one, Twitch's enhanced broadcasting, then custom qualities by name, and the
// light encode last.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "golive/encode_plan_view.hpp"

namespace corvalith::golive {

[[nodiscard]] std::uint8_t encode_group_rank(std::string_view name);
// By rank, then by the names' bytes (a prefix first); equal names are neither.
[[nodiscard]] bool encode_group_before(std::string_view a, std::string_view b);
// Stable: groups of one name keep the planner's order.
void order_encode_groups(std::vector<EncodeGroupView>& groups);

}  // namespace corvalith::golive
