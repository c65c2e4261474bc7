// Against OBS Studio itself: the set-up points OBS at the running local
// ingest, OBS streams into it, and the restore gives OBS its own service back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/json/value.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/obs/obs_setup.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/testing/test_engine.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/control/obs_stream_service.hpp"
#include "obs/payload/obs_payloads.hpp"
#include "obs/testing/real_obs.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::engine {
namespace {

// Runs the set-up against a real OBS process, with the engine's saved OBS link aimed at that
// process and the go-live side started, so that an ingest address exists before a test body runs.
class ObsSetupPeerTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    // The skip comes before the base set-up, so a skipped test has no engine; TearDown still runs
    // then, which is why it checks `engine_`.
    if (!obs::testing::obs_installed()) GTEST_SKIP() << "OBS Studio isn't installed (scripts/install-deps --tests)";
    EngineTest::SetUp();
    ASSERT_TRUE(obs_.start()) << "OBS didn't start";
    auto saving = run_blocking(*engine_, [port = obs_.port()](store::Database& db) {
      return store::upsert_setting(db, "obs",
                                   R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"manual":true})");
    });
    ASSERT_TRUE(run(std::move(saving)).has_value());
    run(golive_startup(engine_, 0));
  }
  void TearDown() override {
    if (engine_) {
      EXPECT_EQ(golive_shutdown(*engine_, std::chrono::seconds(5)), 0u);
    }
  }
  // OBS may still be starting when a test first connects, so it gets 20 attempts with half a
  // second after each failed one, about 10 seconds of waiting.
  obs::ObsClient open() {
    for (int attempt = 0; attempt < 20; ++attempt) {
      auto c = run(obs::obs_open_client("127.0.0.1", obs_.port(), std::nullopt));
      if (c) return std::move(*c);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ADD_FAILURE() << "OBS's obs-websocket didn't take the sign-in";
    // ADD_FAILURE only records the failure and lets the function go on, and there is no client to
    // return, so the process ends here.
    std::abort();
  }

  obs::testing::RealObs obs_;
};

TEST_F(ObsSetupPeerTest, ObsStreamsIntoTheIngestAndGetsItsOwnServiceBack) {
  auto client = open();
  // A fresh OBS has an empty service, which it won't take back: the user's own has settings.
  auto own = obs::custom_rtmp_service_settings("rtmp://own.example/app", "user-key");
  // A nested value of mixed types shows that the service survives being turned into text for the
  // secret store and parsed again.
  own.settings["extra"] = json::Value{{"nested", json::Value::array({1, "two"})}};
  ASSERT_TRUE(run(obs::obs_set_stream_service(client, own)).has_value());
  // The reference is what OBS reports, not `own`, so anything OBS itself does to the settings is
  // on both sides of the last comparison.
  const auto before = run(obs::obs_get_stream_service(client));
  ASSERT_TRUE(before.has_value());

  const auto set = run(point_obs_at_ingest(engine_));
  ASSERT_TRUE(set.has_value()) << to_text(set.error());
  EXPECT_TRUE(set->connected);
  EXPECT_TRUE(set->points_here);
  EXPECT_EQ(set->before, "a custom server");
  const auto ingest = engine_->golive().ingest_address.get().value();
  const auto now = run(obs::obs_get_stream_service(client));
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(obs::is_custom_rtmp_server(*now, ingest)) << json::value_to_text(now->settings);

  // OBS's stream reaches the ingest: the main hub goes live.
  bool active = false;
  // The start is sent again on each round and its result ignored; only the reported status ends
  // the loop. 60 rounds of 500 ms allow about 30 seconds, and a failed status question counts as
  // not streaming yet.
  for (int i = 0; i < 60 && !active; ++i) {
    (void)run(obs::obs_start_stream(client));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    active = run(obs::obs_stream_status(client)).value_or(false);
  }
  ASSERT_TRUE(active) << "OBS didn't start streaming";
  bool live = false;
  // Up to 120 checks, 250 ms apart, give the ingest another 30 seconds to see the stream after OBS
  // calls itself active.
  for (int i = 0; i < 120 && !live; ++i) {
    live = named_hub_live(engine_->golive(), kMainHub);
    if (!live) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_TRUE(live) << "the ingest never got OBS's stream";
  // The refusal comes before any write or removal, so the saved service is still there for the
  // second restore below.
  const auto busy = run(restore_obs_service(engine_));
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(to_text(busy.error()), "OBS is streaming right now.");

  ASSERT_TRUE(run(obs::obs_stop_stream(client)).has_value());
  // A failed status question counts as still streaming here, the opposite of the start loop, so
  // that the wait of about 10 seconds isn't cut short by an error.
  for (int i = 0; i < 40 && run(obs::obs_stream_status(client)).value_or(true); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  const auto back = run(restore_obs_service(engine_));
  ASSERT_TRUE(back.has_value()) << to_text(back.error());
  EXPECT_FALSE(back->points_here);
  EXPECT_EQ(run(obs::obs_get_stream_service(client)), *before);
}

TEST_F(ObsSetupPeerTest, AServiceOfTheSameTypeComesBackWithoutOurMembers) {
  auto client = open();
  // This service has the type the set-up writes but no key. Were the kept settings merged into
  // ours, the ingest's key would stay behind and show up in the comparison of the settings' text.
  const obs::StreamService own{"rtmp_custom", json::Value{{"server", "rtmp://own.example/app"}}};
  ASSERT_TRUE(run(obs::obs_set_stream_service(client, own)).has_value());
  const auto before = run(obs::obs_get_stream_service(client));
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(run(point_obs_at_ingest(engine_)).has_value());
  ASSERT_TRUE(run(restore_obs_service(engine_)).has_value());
  const auto back = run(obs::obs_get_stream_service(client));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->kind, before->kind);
  EXPECT_EQ(json::value_to_text(back->settings), json::value_to_text(before->settings));
}

}  // namespace
}  // namespace corvalith::engine
