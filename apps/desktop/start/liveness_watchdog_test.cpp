#include "apps/desktop/start/liveness_watchdog.hpp"

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"

namespace corvalith::desktop {
namespace {

TEST(LivenessWatchdog, AStallIsReportedOnceAndItsEndOnce) {
  base::testing::LogCapture log("corvalith");
  Heartbeat beat("the window's thread");
  beat.last_ms = 1000;
  beat.check(6000);  // 5,000 ms: not yet a stall
  EXPECT_FALSE(beat.stalled());
  beat.check(6001);
  beat.check(9000);  // still stalled: no second warning
  EXPECT_TRUE(beat.stalled());
  beat.last_ms = 9500;
  beat.check(9000);  // a beat later than the check counts as age 0
  EXPECT_FALSE(beat.stalled());
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning nothing ran on the window's thread for a while seconds=5",
                                                   "info the window's thread: running again"}));
}

}  // namespace
}  // namespace corvalith::desktop
