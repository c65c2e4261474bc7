/*
 * Sorts encode groups by a rank taken from their id, and by the id itself within a rank.
 */
#include "golive/encode_group_order.hpp"

#include <algorithm>

namespace corvalith::golive {

std::uint8_t encode_group_rank(std::string_view name) {
  if (name == "main") return 0;
  if (name == "vertical") return 1;
  if (name == "twitch_eb") return 2;
  if (name == "light") return 4;
  // Matching is exact, so "Main" or an empty name lands here with the custom ones, between
  // "twitch_eb" and "light".
  return 3;
}

bool encode_group_before(std::string_view a, std::string_view b) {
  const auto ra = encode_group_rank(a), rb = encode_group_rank(b);
  if (ra != rb) return ra < rb;
  return a < b;  // string_view compares bytes as unsigned char
}

void order_encode_groups(std::vector<EncodeGroupView>& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const EncodeGroupView& a, const EncodeGroupView& b) { return encode_group_before(a.id, b.id); });
}

}  // namespace corvalith::golive
