/*
 * Checks the failed cleanup path against a real test store. Renaming the table away makes the
 * delete fail, and renaming it back lets the background retry succeed, so the block can be seen
 * going up and coming down.
 */
#include "engine/chat/moderation_follow_ups.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/async/broadcast.hpp"
#include "base/async/first_of.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/chat/platform_key_set.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

class ModerationFollowUps : public testing::EngineTest {
 protected:
  bool blocked() const { return engine_->tts_cleanup_blocked().contains(core::Platform::Twitch, "u1"); }
  // The retry runs beside the caller; a few of its 250 ms pauses at most.
  bool wait_until_unblocked() {
    // Looks up to 100 times, 20 ms apart, so about two seconds against the retry's 750 ms of
    // pauses.
    for (int i = 0; i < 100 && blocked(); ++i) std::this_thread::sleep_for(20ms);
    return !blocked();
  }
};

TEST_F(ModerationFollowUps, AFailedCleanupBlocksTheChatterUntilACleanupSucceeds) {
  base::testing::LogCapture log;
  // Subscribed before the cleanup runs, so the notice it publishes isn't missed.
  LiveReceiver live = engine_->bus().subscribe_live();
  sql("ALTER TABLE tts_pending RENAME TO tts_pending_away");
  run(drop_moderated_tts(engine_, core::Platform::Twitch, "u1"));
  EXPECT_TRUE(log.contains("couldn't drop pending chat TTS items for moderated user"));
  EXPECT_TRUE(blocked());
  auto notice = run(async::with_timeout(live.recv(), 5s));
  ASSERT_TRUE(notice && *notice);
  EXPECT_NE((***notice).find("\"message\":\"Couldn't clear held chat TTS for moderated user\""), std::string::npos);
  // The block belongs to a platform and id together; the same id elsewhere stays free.
  EXPECT_FALSE(engine_->tts_cleanup_blocked().contains(core::Platform::Youtube, "u1"));

  sql("ALTER TABLE tts_pending_away RENAME TO tts_pending");
  EXPECT_TRUE(wait_until_unblocked());  // the background retry got through
}

TEST_F(ModerationFollowUps, AnEmptyUserIdChangesNothing) {
  // With the table away, a delete that was tried would fail and log. The empty log therefore shows
  // that the call returned before reaching the store.
  sql("ALTER TABLE tts_pending RENAME TO tts_pending_away");
  base::testing::LogCapture log;
  run(drop_moderated_tts(engine_, core::Platform::Twitch, ""));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(engine_->tts_cleanup_blocked().contains(core::Platform::Twitch, ""));
}

}  // namespace
}  // namespace corvalith::engine
