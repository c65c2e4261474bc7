/*
 * Runs the job on the test's own thread with counting openers: one that fails every time has to
 * end in three tries, a log line and a notice, one that works on its second try in two.
 */
#include "apps/desktop/window/browser_job.hpp"

#include <gtest/gtest.h>

#include "base/async/broadcast.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::desktop {
namespace {

class BrowserJob : public engine::testing::EngineTest {};

TEST_F(BrowserJob, ThreeFailedTriesTellTheUserOneSuccessEndsTheJob) {
  // Subscribed before the job runs, so the notice is there to be received afterwards.
  auto live = engine_->bus().subscribe_live();
  int tries = 0;
  base::testing::LogCapture log("corvalith");
  run_browser_job(
      "https://example.com/", engine_,
      [&](const std::string&) -> std::optional<std::string> {
        ++tries;
        return "no browser";
      },
      std::chrono::milliseconds(1));
  EXPECT_EQ(tries, 3);
  EXPECT_TRUE(log.contains("error couldn't open the browser error=no browser"));
  auto frame = run(live.recv());
  ASSERT_TRUE(frame);
  EXPECT_NE((*frame)->find("Corvalith couldn't open your browser"), std::string::npos) << **frame;

  tries = 0;
  run_browser_job(
      "https://example.com/", engine_,
      [&](const std::string&) -> std::optional<std::string> {
        // Try 1 fails with "busy", try 2 succeeds.
        return ++tries == 2 ? std::nullopt : std::optional<std::string>("busy");
      },
      std::chrono::milliseconds(1));
  EXPECT_EQ(tries, 2);
}

}  // namespace
}  // namespace corvalith::desktop
