/*
 * Fills an engine's config, stream keys and live state by hand, builds the go-live view from them
 * and checks what the encode plan and each destination's row say. The view is a value taken at the
 * time of the call, so a test that changes the state calls golive_status_view again. Rows are read
 * by index, which makes the order of config.destinations part of each test.
 */
#include "engine/golive_tasks/loop/golive_status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/limits/platform_limits.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationConfig;
using golive::DestinationKind;

class GoLiveStatusPlan : public testing::EngineTest {};

// All four destinations are switched on, but just "a" and "i" are ready to start. Those two make
// up the plan: one on the main encode, one on an encode of its own.
TEST_F(GoLiveStatusPlan, TheViewShowsThePlannedEncodesAndWhatEachDestinationGets) {
  golive::GoLiveConfig config;
  config.destinations = {
      {.id = "a", .kind = DestinationKind::Custom, .url = "rtmp://a.example/live", .enabled = true},
      {.id = "i",
       .kind = DestinationKind::Custom,
       .url = "rtmp://i.example/live",
       .enabled = true,
       .brand = "instagram"},
      {.id = "nokey", .kind = DestinationKind::Custom, .url = "rtmp://n.example/live", .enabled = true},
      {.id = "t", .kind = DestinationKind::Twitch, .enabled = true},  // not signed in
  };
  set_golive_config(engine_->golive(), config);
  // The entry name is "golive_dest_" plus the destination's id. "nokey" gets none on purpose,
  // which keeps it out of both groups' members below.
  ASSERT_TRUE(engine_->secrets().set("golive_dest_a", "key-a"));
  ASSERT_TRUE(engine_->secrets().set("golive_dest_i", "key-i"));

  const auto view = golive_status_view(*engine_);
  ASSERT_EQ(view.encode_groups.size(), 2U);
  EXPECT_EQ(view.encode_groups[0].id, "main");
  EXPECT_EQ(view.encode_groups[0].members, std::vector<std::string>{"a"});
  // The id spells out the encode: 1280x720, 30, 4000 and h264, the same figures as the "720p30 · 4
  // Mbps" summary below. The check stops at the prefix, so the rest of the id isn't pinned.
  EXPECT_TRUE(view.encode_groups[1].id.starts_with("g_1280x720_30_4000_h264_")) << view.encode_groups[1].id;
  EXPECT_EQ(view.encode_groups[1].members, std::vector<std::string>{"i"});
  EXPECT_EQ(view.encode_budget.status, golive::BudgetStatus::Unknown) << "the Studio hasn't reported its encoder";
  EXPECT_EQ(view.encode_budget.used_sessions, 2U);

  ASSERT_EQ(view.destinations.size(), 4U);
  const auto& i = view.destinations[1];
  EXPECT_EQ(i.resolved_quality.group_id, view.encode_groups[1].id);
  EXPECT_TRUE(i.resolved_quality.separate_encode);
  // This has to be an ASSERT: the next line dereferences the optional, so the test must stop here
  // when it is empty.
  ASSERT_TRUE(i.capped);
  EXPECT_EQ(i.capped->summary, "Auto-fit: 720p30 · 4 Mbps");
  // Left out of the plan, yet each shows the quality it would get.
  EXPECT_EQ(view.destinations[2].resolved_quality.group_id, "main");
  EXPECT_EQ(view.destinations[3].resolved_quality.kbps, 6000U);
}

// The Studio sends its own single stream, capped at Twitch's limit: the Twitch
// row shows the cap the stream started with, and with every main destination
// failed the view says why nobody receives it.
TEST_F(GoLiveStatusPlan, TheStudiosOwnStreamShowsItsCapAndWhyItReachesNobody) {
  GoLiveState& state = engine_->golive();
  golive::GoLiveConfig config;
  config.destinations = {
      {.id = "t", .kind = DestinationKind::Twitch, .enabled = true},
      {.id = "a", .kind = DestinationKind::Custom, .url = "rtmp://a.example/live", .enabled = true},
  };
  set_golive_config(state, config);
  engine_->connectors().install(std::make_shared<connector::testing::IdleConnector>(core::Platform::Twitch),
                                std::nullopt);
  ASSERT_TRUE(engine_->secrets().set("golive_dest_a", "key-a"));
  golive::hub_begin_stream(*get_or_create_hub(state, "main", false));
  state.studio_outputs_on.store(true);
  auto limits = golive::platform_stream_limits(DestinationKind::Twitch, std::nullopt, false);
  ASSERT_TRUE(limits);
  state.stream_limit.set(ServiceCap{.twitch = true, .limits = *limits, .video_kbps = 6000});
  // Keeps the sending ends past the loop, in the order of the ids: writers[0] speaks for "t" and
  // writers[1] for "a", which is brought back to life at the end.
  std::vector<golive::StatusWriter> writers;
  for (const char* id : {"t", "a"}) {
    auto [tx, rx] = golive::new_destination_status();
    golive::DestinationStatus status;
    status.state = golive::destination_state::Failed{.reason = std::string("Lost ") + id};
    // The failure is sent before the receiver goes into the running table, so the view reads "Lost
    // t" and "Lost a" and not the status the channel starts with.
    tx.send(status);
    writers.push_back(std::move(tx));
    state.running.update([&](auto& running) {
      running.emplace(id, RunningDestination{"main", new_signal_cell(), rx, new_signal_cell(), std::nullopt, false});
    });
  }

  auto view = golive_status_view(*engine_);
  ASSERT_TRUE(view.destinations[0].capped);
  EXPECT_EQ(view.destinations[0].capped->kbps, 6000U);
  EXPECT_EQ(view.destinations[0].capped->summary, "Capped at 6,000 kbps");
  EXPECT_FALSE(view.destinations[1].capped) << "a server of your own isn't held to Twitch's limit";
  // Both destinations failed with reasons of their own; the one shown belongs to "t", the first in
  // the config.
  EXPECT_EQ(view.main_failure, "Lost t");
  EXPECT_EQ(view.main_reconnect, std::nullopt);

  // "t" stays failed here. A single live destination clears the reason, but it shows up in a new
  // view only.
  writers[1].send(golive::DestinationStatus{.state = golive::destination_state::Live{}});
  view = golive_status_view(*engine_);
  EXPECT_EQ(view.main_failure, std::nullopt) << "one destination receives it";
}

// Each row says how its address is sent and the roles the supervision gave
// it: a standby backup waiting for its destination or standing in for it now,
// and a destination moved to the lighter stream because its route is slow.
TEST_F(GoLiveStatusPlan, RowsShowTheDirectTransportTheBackupRolesAndTheLighterRoute) {
  GoLiveState& state = engine_->golive();
  golive::GoLiveConfig config;
  config.destinations = {
      {.id = "p", .kind = DestinationKind::Twitch, .enabled = true},
      {.id = "q", .kind = DestinationKind::Kick, .enabled = true},
      {.id = "bp",
       .kind = DestinationKind::Custom,
       .name = "Backup P",
       .url = "srtla://10.0.0.1:5000",
       .enabled = true},
      {.id = "bq", .kind = DestinationKind::Custom, .url = "rist://10.0.0.2:6000", .enabled = true},
      {.id = "w", .kind = DestinationKind::Custom, .url = "https://whip.example/live", .enabled = true},
      {.id = "r", .kind = DestinationKind::Custom, .url = "rtmps://r.example/app", .enabled = true},
  };
  config.advanced.per["p"].backup = "bp";
  config.advanced.per["q"].backup = "bq";
  set_golive_config(state, config);
  // standbys holds the id of the destination that is stood in for, not the backup's: "q" is in it,
  // so "bq" is at work while "bp" still waits for "p".
  state.failover.update([](Failover& f) { f.standbys = {"q"}; });
  state.route_tracker.update([](golive::RouteWatch& w) { w.on_lighter["r"] = {}; });

  auto view = golive_status_view(*engine_);
  ASSERT_EQ(view.destinations.size(), 6U);
  const auto& rows = view.destinations;
  EXPECT_EQ(rows[2].direct, "srt") << "SRTLA is sent as SRT";
  EXPECT_EQ(rows[3].direct, "rist");
  EXPECT_EQ(rows[4].direct, "whip");
  EXPECT_EQ(rows[5].direct, std::nullopt) << "RTMPS goes through the push path";
  // "p" has no name of its own, so the role shows its platform's label. A backup has one role at a
  // time, hence the check that the other field is empty.
  EXPECT_EQ(rows[2].standby_for, "Twitch");
  EXPECT_EQ(rows[2].backup_for, std::nullopt);
  EXPECT_EQ(rows[3].backup_for, "Kick") << "Kick's backup stands in now";
  EXPECT_EQ(rows[3].standby_for, std::nullopt);
  EXPECT_TRUE(rows[5].lighter_for_route);
  EXPECT_FALSE(rows[4].lighter_for_route);
  for (const auto& r : {rows[0], rows[1], rows[4]}) EXPECT_FALSE(r.standby_for || r.backup_for) << r.id;

  config.destinations[0].enabled = false;  // a backup of a switched-off destination is a destination of its own
  // config is the test's own copy, so switching "p" off counts once it is set again; the view
  // built before would still name Twitch.
  set_golive_config(state, config);
  view = golive_status_view(*engine_);
  EXPECT_EQ(view.destinations[2].standby_for, std::nullopt);
}

}  // namespace
}  // namespace corvalith::engine
