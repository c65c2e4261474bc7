/*
 * Sorts one name of each rank with encode_group_before as the comparator, starting from a mixed
 * order, so a changed rank shows up as a misplaced name.
 */
#include "golive/encode_groups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvalith::golive {
namespace {

TEST(EncodeGroups, MainVerticalTwitchThenOthersAndLightLast) {
  std::vector<std::string> groups = {"light", "x", "main", "vertical", "twitch_eb"};
  std::sort(groups.begin(), groups.end(), encode_group_before);
  EXPECT_EQ(groups, (std::vector<std::string>{"main", "vertical", "twitch_eb", "x", "light"}));
}

}  // namespace
}  // namespace corvalith::golive
