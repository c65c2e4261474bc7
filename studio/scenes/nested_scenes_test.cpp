/*
 * Feeds short item lists to the walk and compares names and depths in the order found.
 */
#include "studio/scenes/nested_scenes.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {
namespace {

// Starts from an empty list each time; the text must parse, since the value is dereferenced
// regardless.
std::vector<NestedScene> walk(std::string_view items, std::uint32_t depth = 0) {
  auto value = json::parse_value(items);
  EXPECT_TRUE(value);
  std::vector<NestedScene> found;
  collect_visible_nested_scenes(*value, found, depth);
  return found;
}

TEST(NestedScenes, FollowsGroupsAtTheSameDepthAndHiddenItemsHideTheirChildren) {
  EXPECT_EQ(walk(R"([{"kind":"group","children":[{"kind":"scene","name":"Cam"}]}])"),
            (std::vector<NestedScene>{{"Cam", 1}}));
  EXPECT_EQ(walk(R"([{"kind":"scene","name":"Hidden","visible":false,"children":[{"kind":"scene","name":"In"}]}])"),
            std::vector<NestedScene>{});
  // Starting at depth 2, both scenes get 3: the string "no" does not hide the first, and the
  // nameless scene is skipped while its child is kept.
  EXPECT_EQ(walk(R"([{"kind":"scene","name":"Shown","visible":"no"},{"kind":"scene","children":[{"kind":"scene","name":"Inner"}]}])", 2),
            (std::vector<NestedScene>{{"Shown", 3}, {"Inner", 3}}));
  EXPECT_EQ(walk(R"([{"kind":"scene","name":"A","children":[{"kind":"scene","name":"B"}]}, 5, "x"])"),
            (std::vector<NestedScene>{{"A", 1}, {"B", 1}}));
  EXPECT_EQ(walk(R"({"kind":"scene","name":"Obj"})"), std::vector<NestedScene>{});
}

}  // namespace
}  // namespace corvalith::studio
