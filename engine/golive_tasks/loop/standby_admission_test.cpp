// The standby admission while the Studio streams through its encode groups:
// backups that stand in now are let start only when the encodes on air can
// take them; otherwise every one of them is held back with the one sentence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/golive_tasks/loop/standby_admission.hpp"
#include "engine/studio_host/encodes/planned_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
using golive::DestinationConfig;
using golive::DestinationKind;

// A quality that differs from the main picture's, so a destination using it asks for an encode of
// its own.
const golive::DestinationQuality k720 = golive::CustomQuality{1280, 720, 30, 3000, std::nullopt};

// The default quality is the variant's first alternative, SameAsMain, so a destination made
// without one shares the main encode. It is switched on, which stream() has to undo for the
// backups.
DestinationConfig custom(std::string id, golive::DestinationQuality quality = {}) {
  return DestinationConfig{.id = std::move(id), .kind = DestinationKind::Custom, .url = "rtmp://127.0.0.1:1/live",
                           .enabled = true, .quality = std::move(quality)};
}

// Puts the engine into the state the admission reads, by writing that state directly instead of
// running the reconcile. The tests differ in the qualities given to the two backups and in what is
// already blocked or running.
class StandbyAdmission : public testing::EngineTest {
 protected:
  void TearDown() override { EXPECT_EQ(golive_shutdown(*engine_, 5s), 0u); }

  // The Studio streams through its encode groups with a processor encoder that
  // runs one encode at a time; "m" sends from the main group, and the primaries
  // "p1" and "p2" can't send, so their backups stand in.
  void stream(DestinationConfig b1, DestinationConfig b2) {
    golive::GoLiveConfig config = golive::go_live_config_default();
    config.destinations = {custom("m"), custom("p1"), custom("p2"), std::move(b1), std::move(b2)};
    // Indexes 3 and 4 are b1 and b2. They are off in their own right and count as enabled only
    // because their primaries are listed as failed over below.
    config.destinations[3].enabled = false;
    config.destinations[4].enabled = false;
    config.advanced.per["p1"] = golive::DestAdvanced{.backup = "b1"};
    config.advanced.per["p2"] = golive::DestAdvanced{.backup = "b2"};
    // A failed ASSERT here leaves stream() but not the test that called it, so the checks after
    // the call still run.
    for (const auto& d : config.destinations) ASSERT_TRUE(engine_->secrets().set("golive_dest_" + d.id, "k"));
    set_golive_config(state(), config);
    state().output_info.set(studio::StreamOutputInfo{.os = "linux", .stream_encoder = "obs_x264", .cores = 4});
    set_studio_host(*engine_, host_);
    auto opened = run(open_planned_encode_groups(*engine_, host_));
    ASSERT_TRUE(opened && *opened);
    state().studio_outputs_on.store(true);
    auto [tx, rx] = golive::new_destination_status();
    // Kept in the fixture so that the writing end of the status outlives stream(); the entry for
    // "m" holds the reading end.
    writer_ = std::move(tx);
    state().running.update([&](auto& running) {
      // "m" is registered on the group "main" with no task, so it counts as on air without a
      // connection being made.
      running.emplace("m", RunningDestination{"main", new_signal_cell(), rx, new_signal_cell(), std::nullopt, false});
    });
    // The set names the primaries that dropped, not the backups that take their place.
    state().failover.update([](Failover& f) { f.standbys = {"p1", "p2"}; });
  }
  GoLiveState& state() { return engine_->golive(); }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
  golive::StatusWriter writer_;
};

TEST_F(StandbyAdmission, BackupsThatNeedAnEncodeTheComputerCantRunAreHeldBackTogether) {
  // Only b1 asks for a separate 720p encode; b2 would share the main one, as the next test allows.
  // Finding both blocked shows that the verdict is for the batch.
  stream(custom("b1", k720), custom("b2"));
  // The capture has to exist before the call, or the lines it logs would be missed.
  base::testing::LogCapture logs;
  admit_standby_backups(*engine_, golive_config_clone(state()));
  EXPECT_EQ(state().blocked_standbys.get(), (std::set<std::string>{"b1", "b2"}));
  const auto reasons = state().start_blocked_reasons.get();
  for (const char* id : {"b1", "b2"}) {
    ASSERT_TRUE(reasons.contains(id)) << id;
    EXPECT_EQ(reasons.at(id), kStandbyRefused);
    EXPECT_TRUE(logs.contains(std::string("Go live: blocking standby failover backup to protect live destinations dest=") + id));
  }
  // "m" has no primary, so it can't become a candidate and gets no reason.
  EXPECT_FALSE(reasons.contains("m"));
}

TEST_F(StandbyAdmission, BackupsThatJoinTheRunningEncodeMayStart) {
  // Neither backup has a quality of its own, so the plan with them needs no encode beyond the one
  // running.
  stream(custom("b1"), custom("b2"));
  admit_standby_backups(*engine_, golive_config_clone(state()));
  EXPECT_TRUE(state().blocked_standbys.get().empty());
  EXPECT_TRUE(state().start_blocked_reasons.get().empty());
}

TEST_F(StandbyAdmission, ABackupHeldBackAlreadyOrRunningIsNoCandidate) {
  // Both ask for the 720p encode that gets a batch refused in the first test. An empty blocked set
  // therefore shows that they were filtered out before any planning, not that they were allowed.
  stream(custom("b1", k720), custom("b2", k720));
  state().start_blocked_reasons.set({{"b1", "This server has no address."}});
  auto [tx, rx] = golive::new_destination_status();
  state().running.update([&](auto& running) {
    running.emplace("b2", RunningDestination{"main", new_signal_cell(), rx, new_signal_cell(), std::nullopt, false});
  });
  admit_standby_backups(*engine_, golive_config_clone(state()));
  EXPECT_TRUE(state().blocked_standbys.get().empty());
  // kStandbyRefused here would mean that b1 was treated as a candidate and its reason replaced.
  EXPECT_EQ(state().start_blocked_reasons.get().at("b1"), "This server has no address.") << "its own reason stays";
  EXPECT_FALSE(state().start_blocked_reasons.get().contains("b2"));
}

}  // namespace
}  // namespace corvalith::engine
