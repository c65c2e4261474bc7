// The temporary states of items and filters laid over the engine's copy.
#include <gtest/gtest.h>

#include "studio/bridge/live_overrides.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

TEST(LiveOverrides, ItemsAndFiltersTakeTheirTemporaryStates) {
  const auto doc = parse(R"({"sources":[
      {"id":"scene","name":"S","settings":{"items":[{"id":1,"name":"G"},{"id":-1,"name":"A"}]}},
      {"id":"group","name":"G","settings":{"items":[{"id":1,"name":"A"},{"id":2,"name":"G"}]}},
      {"name":"A","filters":[{"name":"F","enabled":true}]},{"name":"A","filters":[{"name":"F"}]}]})");
  TemporaryOverrides o;
  o.item_visibility[{"S", 1}] = false;
  o.item_visibility[{"S", -1}] = false;
  o.filter_states[{"A", "F"}] = false;
  auto copy = doc;
  apply_live_overrides(o, copy);
  EXPECT_EQ(copy["sources"][0]["settings"]["items"][0]["visible"], false);
  EXPECT_FALSE(copy["sources"][0]["settings"]["items"][1].contains("visible"));  // negative ids never match
  EXPECT_EQ(copy["sources"][1]["settings"]["items"][0]["visible"], false);      // through the group, once
  EXPECT_EQ(copy["sources"][2]["filters"][0]["enabled"], false);
  EXPECT_EQ(copy["sources"][3]["filters"][0]["enabled"], false);  // every source of the name
}

}  // namespace
}  // namespace corvalith::studio
