// Bringing the Studio's outputs in step: a go-live session is only
// reconciled, never asked about the vertical stream; without one only the
// vertical stream is started or stopped.
#include "engine/golive_tasks/loop/studio_outputs_sync.hpp"

#include <gtest/gtest.h>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

// Each test starts with the main stream running, a local ingest with its key, and one enabled
// vertical destination, but no go-live session. A test that wants a session has to create one
// itself.
class StudioOutputsSync : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
    engine_->golive().ingest_address.set("rtmp://127.0.0.1:1935/live");
    ASSERT_TRUE(engine_->secrets().set(kIngestKeyEntry, "sk"));
    golive::GoLiveConfig config;
    config.destinations = {{.id = "tall",
                            .kind = golive::DestinationKind::Custom,
                            .url = "rtmp://127.0.0.1:1/live",
                            .enabled = true,
                            .canvas = golive::DestinationCanvas::Vertical}};
    set_golive_config(engine_->golive(), config);
    // With this set, the vertical stream has a main one to follow; tests clear it to play the end
    // of the Studio's stream.
    host_->main_running = true;
  }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
};

TEST_F(StudioOutputsSync, ASessionIsReconciledWithoutAskingForTheVerticalStream) {
  engine_->golive().studio_outputs_on.store(true);
  engine_->golive().live_groups.set({{"main", golive::EncodeGroup{.name = "main"}}});
  // Guards the setup: were the session not active, the refresh would take the vertical path and
  // the checks below would test the wrong branch.
  ASSERT_TRUE(golive_session_active(engine_->golive()));
  EXPECT_EQ(run(refresh_studio_outputs(engine_)), std::nullopt);
  EXPECT_TRUE(host_->vertical_starts().empty());
  // The main stream runs and a vertical destination is enabled, so a start would be due here if
  // the session didn't take precedence.
  EXPECT_EQ(host_->vertical_stops(), 0);
}

TEST_F(StudioOutputsSync, WithoutASessionTheVerticalStreamFollowsTheMainOne) {
  EXPECT_EQ(run(refresh_studio_outputs(engine_)), std::nullopt);
  EXPECT_EQ(host_->vertical_starts().size(), 1U);
  // The same refresh now has to stop what it started, since the main stream is gone while the
  // destination is still enabled.
  host_->main_running = false;
  EXPECT_EQ(run(refresh_studio_outputs(engine_)), std::nullopt);
  EXPECT_EQ(host_->vertical_stops(), 1);
  EXPECT_TRUE(engine_->golive().golive_lock.try_lock().has_value()) << "the lock is let go";
}

// A reconcile outside a session (a setting changed while the Studio streams
// on its own) brings both of the Studio's extra streams along.
TEST_F(StudioOutputsSync, AReconcileWithoutASessionBringsTheVerticalAndLighterStreamsAlong) {
  auto config = golive_config_clone(engine_->golive());
  config.destinations.push_back(
      {.id = "wide", .kind = golive::DestinationKind::Custom, .url = "rtmp://127.0.0.1:1/live", .enabled = true});
  // The destination from the setup stays in the list, so one destination asks for the vertical
  // stream and this one for the lighter stream.
  config.destinations.back().light = true;
  set_golive_config(engine_->golive(), config);
  run(restart_golive_reconcile(engine_));
  using Starts = std::vector<std::pair<std::string, std::string>>;
  // Both streams go to the same ingest address and are told apart by the key: the saved "sk"
  // arrives as "skv" for the vertical and "skl" for the lighter one.
  EXPECT_EQ(host_->vertical_starts(), (Starts{{"rtmp://127.0.0.1:1935/live", "skv"}}));
  EXPECT_EQ(host_->light_starts(), (Starts{{"rtmp://127.0.0.1:1935/live", "skl"}}));

  host_->main_running = false;
  run(restart_golive_reconcile(engine_));
  EXPECT_EQ(host_->vertical_stops(), 1);
  EXPECT_EQ(host_->light_stops(), 1);
  // The counts add up over both reconciles, so 1 means the second one stopped the streams without
  // starting them again.
  EXPECT_EQ(host_->vertical_starts().size(), 1U);
  EXPECT_EQ(host_->light_starts().size(), 1U);
}

}  // namespace
}  // namespace corvalith::engine
