/*
 * Checks what users see when a platform action fails, and that success stays silent. The fake
 * operations finish at once with a fixed outcome, and the tests read the resulting frames from a
 * live bus subscription. Awaited runs are read up to a marker frame, detached ones by receiving
 * the expected number of frames.
 */
#include "engine/actions/platform_action_task.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using core::ConnectorError;
using core::Platform;

PlatformOperation succeeds() { co_return std::expected<void, ConnectorError>{}; }
// `why` is taken by value so that the coroutine frame owns the text until it runs.
PlatformOperation refused(std::string why) {
  co_return std::unexpected(ConnectorError{ConnectorError::Refused{Platform::Twitch, std::move(why)}});
}

class PlatformActionTask : public testing::EngineTest {
 protected:
  // Every frame published on the live bus since the last call: a marker frame
  // ends the read.
  std::vector<std::string> live_frames(LiveReceiver& rx) {
    // Without the marker, reading an empty bus would wait for a frame that never comes.
    engine_->bus().publish_live(std::make_shared<const std::string>("end"));
    std::vector<std::string> out;
    for (;;) {
      auto f = run(rx.recv());
      if (!f || **f == "end") return out;
      out.push_back(**f);
    }
  }
};

TEST_F(PlatformActionTask, AFailureShowsOneWarnNoticeNamingThePlatformAndTheAction) {
  base::testing::LogCapture logs;
  // Subscribed before the action runs, so that its notice reaches this receiver.
  auto live = engine_->bus().subscribe_live();
  run(run_platform_action(engine_, Platform::Twitch, "delete a message", refused("message is too old")));
  // Compares the entire JSON text, so a change to a field, its order or the version number shows
  // up here.
  EXPECT_EQ(live_frames(live),
            (std::vector<std::string>{R"({"data":{"detail":"Twitch refused: message is too old","level":"warn",)"
                                      R"("message":"Twitch: couldn't delete a message"},"type":"notice","v":1})"}));
  EXPECT_EQ(logs.count("platform action failed"), 1u);
  EXPECT_TRUE(logs.contains("label=delete a message"));
}

TEST_F(PlatformActionTask, ASuccessPublishesNothingAndEachRequestStandsAlone) {
  auto live = engine_->bus().subscribe_live();
  run(run_platform_action(engine_, Platform::Kick, "ban someone", succeeds()));
  EXPECT_TRUE(live_frames(live).empty());

  // Two detached tasks: the first one's failure doesn't keep the second from running.
  spawn_platform_action_task(engine_, Platform::Youtube, "ban someone", refused("no"));
  spawn_platform_action_task(engine_, Platform::Facebook, "answer a giveaway entry", refused("no"));
  std::vector<std::string> frames;
  // The tasks are detached, so the test waits for one frame from each instead of using the marker,
  // which could arrive before them.
  for (int i = 0; i < 2; ++i) {
    auto f = run(live.recv());
    ASSERT_TRUE(f);
    frames.push_back(**f);
  }
  // The two tasks may finish in either order. Both details read "Twitch refused: no", because the
  // fake error names Twitch, so the sort is decided by the message and puts Facebook before
  // YouTube.
  std::sort(frames.begin(), frames.end());
  EXPECT_NE(frames[0].find("Facebook: couldn't answer a giveaway entry"), std::string::npos) << frames[0];
  EXPECT_NE(frames[1].find("YouTube: couldn't ban someone"), std::string::npos) << frames[1];
}

}  // namespace
}  // namespace corvalith::engine
