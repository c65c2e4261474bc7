/*
 * Checks the order of encode groups by sorting small lists and comparing the ids, or the widths
 * where ids are equal.
 */
#include "golive/encode_group_order.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith::golive {
namespace {

std::vector<std::string> ordered(std::vector<std::string> names) {
  std::vector<EncodeGroupView> groups;
  for (auto& n : names) groups.push_back(EncodeGroupView{.id = n});
  order_encode_groups(groups);
  std::vector<std::string> out;
  for (auto& g : groups) out.push_back(g.id);
  return out;
}

TEST(EncodeGroupOrderTest, PutsTheFixedGroupsFirstAndTheLightOneLast) {
  EXPECT_EQ(ordered({"light", "custom-2", "vertical", "main", "twitch_eb"}),
            (std::vector<std::string>{"main", "vertical", "twitch_eb", "custom-2", "light"}));
  // "Main" isn't "main", so it ranks as a custom name; it precedes "zzz" because capital letters
  // have lower byte values.
  EXPECT_EQ(ordered({"light", "zzz", "Main", "main"}), (std::vector<std::string>{"main", "Main", "zzz", "light"}));
  // A prefix sorts before the longer name.
  EXPECT_EQ(ordered({"custom-10", "custom-1"}), (std::vector<std::string>{"custom-1", "custom-10"}));
  EXPECT_EQ(ordered({}), std::vector<std::string>{});
}

TEST(EncodeGroupOrderTest, GroupsOfOneNameKeepThePlannersOrder) {
  // The widths tell the two "light" groups apart: after "main" moves to index 0, they must still
  // follow as 1, then 2.
  std::vector<EncodeGroupView> groups{{.id = "light", .width = 1}, {.id = "main"}, {.id = "light", .width = 2}};
  order_encode_groups(groups);
  EXPECT_EQ(groups[1].width, 1u);
  EXPECT_EQ(groups[2].width, 2u);
}

}  // namespace
}  // namespace corvalith::golive
