/*
 * Saves four destinations, stores stream keys for two of them and reads the resulting status view.
 * The test checks that only the two with keys become members of encode groups, while all four are
 * still listed with a resolved quality. No Studio report is set, so the budget is unknown although
 * its sessions are counted.
 */
#include "engine/golive_tasks/golive_status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationConfig;
using golive::DestinationKind;

class GoLiveStatusPlan : public testing::EngineTest {};

TEST_F(GoLiveStatusPlan, TheViewShowsThePlannedEncodesAndWhatEachDestinationGets) {
  golive::GoLiveConfig config;
  config.destinations = {
      {.id = "a", .kind = DestinationKind::Custom, .url = "rtmp://a.example/live", .enabled = true},
      {.id = "i", .kind = DestinationKind::Custom, .url = "rtmp://i.example/live", .enabled = true,
       .brand = "instagram"},
      {.id = "nokey", .kind = DestinationKind::Custom, .url = "rtmp://n.example/live", .enabled = true},
      {.id = "t", .kind = DestinationKind::Twitch, .enabled = true},  // not signed in
  };
  set_golive_config(engine_->golive(), config);
  // A custom destination's key is stored under "golive_dest_" and its id. "nokey" gets none and so
  // stays out of the groups.
  ASSERT_TRUE(engine_->secrets().set("golive_dest_a", "key-a"));
  ASSERT_TRUE(engine_->secrets().set("golive_dest_i", "key-i"));

  const auto view = golive_status_view(*engine_);
  ASSERT_EQ(view.encode_groups.size(), 2U);
  EXPECT_EQ(view.encode_groups[0].id, "main");
  EXPECT_EQ(view.encode_groups[0].members, std::vector<std::string>{"a"});
  // The id spells out the encode: 1280x720, 30 fps, 4000 kbps, H.264, which agrees with the
  // "720p30 · 4 Mbps" summary below. The rest of the id is left unchecked.
  EXPECT_TRUE(view.encode_groups[1].id.starts_with("g_1280x720_30_4000_h264_")) << view.encode_groups[1].id;
  EXPECT_EQ(view.encode_groups[1].members, std::vector<std::string>{"i"});
  EXPECT_EQ(view.encode_budget.status, golive::BudgetStatus::Unknown) << "the Studio hasn't reported its encoder";
  // One session for each of the two groups.
  EXPECT_EQ(view.encode_budget.used_sessions, 2U);

  ASSERT_EQ(view.destinations.size(), 4U);
  const auto& i = view.destinations[1];
  EXPECT_EQ(i.resolved_quality.group_id, view.encode_groups[1].id);
  EXPECT_TRUE(i.resolved_quality.separate_encode);
  ASSERT_TRUE(i.capped);
  EXPECT_EQ(i.capped->summary, "Auto-fit: 720p30 · 4 Mbps");
  // Left out of the plan, yet each shows the quality it would get.
  EXPECT_EQ(view.destinations[2].resolved_quality.group_id, "main");
  EXPECT_EQ(view.destinations[3].resolved_quality.kbps, 6000U);
}

}  // namespace
}  // namespace corvalith::engine
