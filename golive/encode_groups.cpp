/*
 * Compares two encode groups by a rank for the known names, then by bytes, giving a strict order
 * that std::sort can use.
 */
#include "golive/encode_groups.hpp"

namespace corvalith::golive {

namespace {

int group_rank(std::string_view name) {
  if (name == "main") return 0;
  if (name == "vertical") return 1;
  if (name == "twitch_eb") return 2;
  if (name == "light") return 4;
  return 3;
}

}  // namespace

bool encode_group_before(std::string_view a, std::string_view b) {
  const int ra = group_rank(a);
  const int rb = group_rank(b);
  if (ra != rb) return ra < rb;
  return a < b;
}

}  // namespace corvalith::golive
