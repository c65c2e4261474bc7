/*
 * Runs whole housekeeping passes against a test engine's store, with chat rows and speech clips
 * placed a minute or more to either side of their cutoffs. The helpers fill the store, a pass
 * prunes it, and the tests then compare the returned counts, the rows left and the captured log
 * lines.
 */
#include "engine/tasks/housekeeping.hpp"

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "base/time.hpp"
#include "engine/jobs/speech_media_jobs.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/design/media.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;

class Housekeeping : public testing::EngineTest {
 protected:
  // The assertion leaves just this helper when an insert fails; the calling test goes on.
  void chat(std::string id, std::int64_t received_at) {
    core::Event e;
    e.id = id;
    e.source_id = id;
    e.occurred_at = e.received_at = received_at;
    core::kind::ChatMessage m;
    m.actor.id = "u";
    m.actor.display_name = "U";
    e.kind = m;
    ASSERT_TRUE(store::insert_event(engine_->store(), e));
  }
  // Stores a clip through the real job, then rewrites its row's creation time, since the job takes
  // none. An expectation doesn't stop the function, hence the empty return on failure.
  std::string speech(std::int64_t created_at) {
    std::vector<std::uint8_t> ogg(64, 0);
    std::copy_n("OggS", 4, ogg.begin());
    auto stored = run(store_ogg_speech_job(*engine_, ogg));
    EXPECT_TRUE(stored);
    if (!stored) return {};
    sql("UPDATE media SET created_at = " + std::to_string(created_at) + " WHERE id = '" + stored->id + "';");
    return stored->id;
  }
};

TEST_F(Housekeeping, ARetentionOfNoDaysKeepsOneDayAndSpeechOlderThanAnHourGoes) {
  // The pass raises 0 to 1 day, so a message aged one day and a minute goes while one a minute
  // short of a day stays.
  engine_->settings().update([](SettingsState& s) { s.app.keep_chat_days = 0; });
  const std::int64_t now = base::now_unix_ms();
  chat("old", now - kDayMs - 60'000);
  chat("today", now - kDayMs + 60'000);
  // With a keep time of one hour these clips are two hours and 59 minutes old; neither is queued,
  // so age alone decides.
  const std::string stale = speech(now - 2 * kSpeechClipKeepMs);
  const std::string fresh = speech(now - kSpeechClipKeepMs + 60'000);

  base::testing::LogCapture log("corvalith_engine");
  auto first = run(housekeeping_pass(engine_));
  EXPECT_EQ(first.chat_removed.value(), 1u);
  EXPECT_EQ(first.speech_removed.value(), 1u);
  EXPECT_TRUE(log.contains("info pruned old chat removed=1")) << ::testing::PrintToString(log.lines());
  EXPECT_TRUE(log.contains("info pruned old tts audio removed=1"));
  auto left = store::list_media(engine_->store());
  ASSERT_TRUE(left && left->size() == 1);
  EXPECT_EQ(left->front().id, fresh);

  // The second pass finds nothing past the cutoffs, and a count of zero must add no line.
  const std::size_t lines = log.lines().size();
  auto second = run(housekeeping_pass(engine_));
  EXPECT_EQ(second.chat_removed.value(), 0u);
  EXPECT_EQ(second.speech_removed.value(), 0u);
  EXPECT_EQ(log.lines().size(), lines);  // nothing pruned, nothing said
}

TEST_F(Housekeeping, AFailedPruneIsLoggedAndTheOtherStepsStillRun) {
  base::testing::LogCapture log("corvalith_engine");
  // Without its table the speech step fails, while the chat step still reports success.
  sql("DROP TABLE media;");
  auto pass = run(housekeeping_pass(engine_));
  EXPECT_TRUE(pass.chat_removed);
  EXPECT_FALSE(pass.speech_removed);
  EXPECT_EQ(log.count("warning couldn't prune old tts audio err="), 1u) << ::testing::PrintToString(log.lines());
}

}  // namespace
}  // namespace corvalith::engine
