// Saving the advanced settings while a stream may be live: a switch of the
// service limits is refused only when it would change an encode group on air,
// new protection rules reach the running protection, and the Studio's cap
// follows only where no live group owns it.
#include "engine/golive_tasks/changes/advanced_change.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/planned_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
using golive::DestinationConfig;

// A server of X's: its platform holds a stream to 12,000 kbps, 1080p and 3 s
// keyframes; one of Instagram's to 4,000 kbps and 720p30, below the Studio's
// default profile.
DestinationConfig custom(std::string id, std::optional<std::string> brand) {
  return DestinationConfig{.id = std::move(id), .kind = golive::DestinationKind::Custom,
                           .url = "rtmp://127.0.0.1:1/live", .enabled = true, .brand = std::move(brand)};
}

class AdvancedChange : public testing::EngineTest {
 protected:
  void TearDown() override { EXPECT_EQ(golive_shutdown(*engine_, 5s), 0u); }

  void configure(std::vector<DestinationConfig> destinations) {
    golive::GoLiveConfig config = golive::go_live_config_default();
    config.destinations = std::move(destinations);
    for (const auto& d : config.destinations) ASSERT_TRUE(engine_->secrets().set("golive_dest_" + d.id, "k"));
    ASSERT_TRUE(run(save_golive_config(*engine_, config)));
    // A hardware encoder that runs three encodes at once.
    state().output_info.set(studio::StreamOutputInfo{.os = "linux", .stream_encoder = "ffmpeg_nvenc", .cores = 8});
    set_studio_host(*engine_, host_);
  }
  // The Studio streams through the groups the plan gives, each destination on its own.
  void stream_through_groups() {
    auto opened = run(open_planned_encode_groups(*engine_, host_));
    ASSERT_TRUE(opened && *opened);
    ASSERT_FALSE(state().live_groups.get().empty());
    state().studio_outputs_on.store(true);
    engine_->live_flag().set(true);
    const auto plan = plan_for_current_state(*engine_);
    auto [tx, rx] = golive::new_destination_status();
    writer_ = std::move(tx);
    state().running.update([&](auto& running) {
      for (const auto& [id, p] : plan.destinations) {
        running.emplace(id, RunningDestination{p.group_id, new_signal_cell(), rx, new_signal_cell(), std::nullopt, false});
      }
    });
  }
  EngineResult<golive::GoLiveConfig> ignore_limits(bool on) {
    golive::Advanced advanced = golive::advanced_default();
    advanced.ignore_service_limits = on;
    return run(set_golive_advanced(engine_, advanced));
  }
  bool ignoring_saved() {
    auto saved = run(saved_golive_config(*engine_));
    return saved && saved->advanced.ignore_service_limits;
  }
  GoLiveState& state() { return engine_->golive(); }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
  golive::StatusWriter writer_;
};

TEST_F(AdvancedChange, IgnoringServiceLimitsThatWouldReshapeALiveGroupIsRefused) {
  configure({custom("x", "x"), custom("insta", "instagram")});
  stream_through_groups();
  const auto caps_before = host_->caps().size();
  const auto refused = ignore_limits(true);
  ASSERT_FALSE(refused);
  const auto* record = refused.error().as<EngineError::Record>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->record, (ErrorRecord{ErrorKind::Unavailable, "golive_needs_new_encode",
                                         "Changing service limit checks now would change a live encode group.",
                                         "Stop and start the stream again to change Ignore service limits."}));
  EXPECT_FALSE(ignoring_saved());
  EXPECT_EQ(host_->caps().size(), caps_before) << "nothing is sent to the Studio";
}

TEST_F(AdvancedChange, ASwitchThatLeavesEveryLiveGroupAsItIsSavesAndLeavesTheCapToTheGroups) {
  configure({custom("own", std::nullopt)});  // a server of the user's own platform: no limits to ignore
  stream_through_groups();
  const auto caps_before = host_->caps().size();
  ASSERT_TRUE(ignore_limits(true));
  EXPECT_TRUE(ignoring_saved());
  EXPECT_EQ(host_->caps().size(), caps_before);
}

TEST_F(AdvancedChange, WithoutLiveGroupsTheSwitchSavesAndTheCapFollows) {
  configure({custom("insta", "instagram")});
  for (const bool obs_streams : {false, true}) {
    engine_->live_flag().set(obs_streams);
    const auto caps_before = host_->caps().size();
    ASSERT_TRUE(ignore_limits(!ignoring_saved())) << obs_streams;
    EXPECT_EQ(host_->caps().size(), caps_before + 1) << obs_streams;
  }
  // Live, another member changed and the switch left alone: the cap stays as it is.
  const auto caps_before = host_->caps().size();
  golive::Advanced advanced = golive::advanced_default();
  advanced.ignore_service_limits = ignoring_saved();
  advanced.keep_free_pct = 30;
  ASSERT_TRUE(run(set_golive_advanced(engine_, advanced)));
  EXPECT_EQ(host_->caps().size(), caps_before);
}

TEST_F(AdvancedChange, NewRulesReachTheRunningProtectionAndOtherMembersDoNot) {
  configure({custom("x", "x")});
  golive::Rules running_rules;
  running_rules.calm_s = 99;  // a mark: a hand-over replaces it
  state().protection.update([&](golive::UploadProtection& p) { p.rules = running_rules; });

  golive::Advanced advanced = golive::advanced_default();
  advanced.keep_free_pct = 30;
  ASSERT_TRUE(run(set_golive_advanced(engine_, advanced)));
  EXPECT_EQ(state().protection.get().rules, running_rules) << "the rules are the saved ones: nothing to hand over";

  advanced.rules.first_to_pause = "x";
  ASSERT_TRUE(run(set_golive_advanced(engine_, advanced)));
  EXPECT_EQ(state().protection.get().rules, advanced.rules);
}

}  // namespace
}  // namespace corvalith::engine
