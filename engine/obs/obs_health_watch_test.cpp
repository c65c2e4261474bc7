/*
 * Runs the real watch against a fake OBS and moves the "obs" state by hand from missing to
 * connected to disconnected. The watch works on its own, so the test sees it through the health
 * snapshot: a reading must be absent, then appear, then be gone again.
 */
#include "engine/obs/obs_health_watch.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/async/runtime.hpp"
#include "engine/obs/obs_health.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/testing/test_engine.hpp"
#include "obs/testing/fake_obs.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::engine {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeReply;

// Gives figures for GetStats and an empty reply for other requests. The memory of 300 is the
// figure the test looks for.
FakeReply stats_answer(const std::string& type, const json::Value&) {
  if (type != "GetStats") return {};
  return {100, json::parse_value(R"({"cpuUsage":5,"memoryUsage":300,"availableDiskSpace":0,"activeFps":30,
                                     "averageFrameRenderTime":1,"renderSkippedFrames":0,"renderTotalFrames":10,
                                     "outputSkippedFrames":0,"outputTotalFrames":10,
                                     "webSocketSessionIncomingMessages":1,"webSocketSessionOutgoingMessages":1})")
                   .value()};
}

class ObsHealthWatchTest : public testing::EngineTest {
 protected:
  // Waits for the watch to reach the state asked for; the watch runs on its own.
  bool wait_until(bool want_reading) {
    // Tries 500 times, 20 ms apart, so it gives up after about 10 seconds; a state reached sooner
    // ends the wait at once.
    for (int i = 0; i < 500; ++i) {
      if (obs_health_snapshot(*engine_).has_value() == want_reading) return true;
      run(async::sleep_for(std::chrono::milliseconds(20)));
    }
    return false;
  }
};

TEST_F(ObsHealthWatchTest, ReadsOBSOnlyWhileTheLinkSaysItIsConnected) {
  FakeObs obs(stats_answer);
  // "manual" makes obs_settings_automatic false, so the saved host and the fake's own port are
  // used rather than those in OBS's files.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                    R"({"host":"127.0.0.1","port":)" + std::to_string(obs.port()) + R"(,"manual":true})"));
  start_show_tools(engine_, std::chrono::milliseconds(10));
  start_show_tools(engine_, std::chrono::milliseconds(10));  // a second start starts nothing

  // Room for several passes at a pause of 10 ms, so the missing reading isn't just a watch that
  // hasn't run yet.
  run(async::sleep_for(std::chrono::milliseconds(100)));
  EXPECT_FALSE(obs_health_snapshot(*engine_).has_value());  // no "obs" entry yet: not connected
  EXPECT_TRUE(obs.requests().empty());

  set_obs_status(*engine_, "connected", std::nullopt);
  ASSERT_TRUE(wait_until(true));
  EXPECT_EQ(obs_health_snapshot(*engine_)->memory_mb, 300);

  // The watch must drop the kept reading itself; the fake OBS is still running.
  set_obs_status(*engine_, "disconnected", "gone");
  ASSERT_TRUE(wait_until(false));
}

}  // namespace
}  // namespace corvalith::engine
