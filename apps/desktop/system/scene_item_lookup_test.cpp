/*
 * Feeds small JSON trees to find_item_by_name and compares the whole answer, id and visibility, or
 * none. The table covers the search order, ids that are refused, the exact match of names and
 * trees of an unexpected shape.
 */
#include "apps/desktop/system/scene_item_lookup.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::desktop {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

TEST(SceneItemLookup, TheFirstItemDepthFirstWithAnIntegerIdWins) {
  struct Case { std::string_view tree, name; std::optional<FoundItem> want; };
  // In the "8" row the first id is text and the second is one above the signed 64-bit maximum, so
  // both are passed over and -2 wins. A "visible" of "no" is no boolean and counts as shown.
  // Children given as a single object, not a list, are not searched, so id 6 wins there.
  const Case cases[] = {
      // A group and an item inside it with the same name: the group.
      {R"([{"name":"Cam","id":1,"visible":false,"children":[{"name":"Cam","id":2}]}])", "Cam", FoundItem{1, false}},
      // An id with a fraction is passed over; its children come before the next item.
      {R"([{"name":"Cam","id":3.5,"children":[{"name":"x","id":4}]},{"name":"Cam","id":7}])", "Cam", FoundItem{7, true}},
      {R"([{"name":"Cam","id":3.5,"children":[{"name":"Cam","id":5,"visible":true}]},{"name":"Cam","id":7}])", "Cam",
       FoundItem{5, true}},
      {R"([{"name":"Cam","id":"8"},{"name":"Cam","id":9223372036854775808},{"name":"Cam","id":-2}])", "Cam",
       FoundItem{-2, true}},
      {R"([{"name":"camera","id":1},{"name":"Camera ","id":2}])", "Camera", std::nullopt},
      {R"([{"name":"Camera","id":1,"visible":"no"}])", "Camera", FoundItem{1, true}},
      {R"([{"name":"g","id":1,"children":[{"name":"g","id":2,"children":[{"name":"g","id":3,)"
       R"("children":[{"name":"Deep","id":42,"visible":false}]}]}]}])", "Deep", FoundItem{42, false}},
      {R"([5,{"children":{"name":"Cam","id":1}},{"name":"Cam","id":6}])", "Cam", FoundItem{6, true}},
      {"[]", "Cam", std::nullopt},
      {R"({"name":"Cam","id":1})", "Cam", std::nullopt},
      {"null", "Cam", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_item_by_name(parse(c.tree), c.name), c.want) << c.tree;
}

}  // namespace
}  // namespace corvalith::desktop
