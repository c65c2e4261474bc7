// Stream info for destinations added mid-stream: the newest info goes to their
// platforms only when it is recent and was taken somewhere, and YouTube's
// waiting info is tried while the stream lasts, 20 times at most.
#include "engine/golive_tasks/loop/added_stream_info.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/clock.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/streaminfo/stream_info_document.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
using core::Platform;

// YouTube without a live broadcast: it refuses every stream info, and counts them.
class BroadcastlessYoutube final : public connector::testing::IdleConnector {
 public:
  BroadcastlessYoutube() : IdleConnector(Platform::Youtube, "BroadcastlessYoutube") {}
  connector::Op<std::vector<std::string>> set_stream_info(core::StreamInfo) override {
    // Counted before the refusal, so asked holds the number of calls made, not of calls accepted.
    ++asked;
    co_return std::unexpected(core::ConnectorError::Refused{Platform::Youtube, "you need a live or scheduled broadcast first"});
  }
  std::atomic<int> asked{0};
};

class AddedStreamInfo : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The idle Twitch connector accepts stream info, so a run given both platforms has one success
    // and one refusal.
    engine_->connectors().install(std::make_shared<connector::testing::IdleConnector>(Platform::Twitch), std::nullopt);
    engine_->connectors().install(youtube_, std::nullopt);
  }
  // One history entry, `age_ms` old, taken by Twitch or by nobody.
  void saved(std::int64_t age_ms, bool ok) {
    // Each call saves a whole new document, which replaces the old history. Every case therefore
    // starts with exactly one entry.
    core::stream_info::Saved doc;
    core::StreamInfo info;
    info.title = "Late night build";
    doc.history.push_back(core::HistoryEntry{.info = info,
                                             .at = engine_->clock().now_unix_ms() - age_ms,
                                             .results = {core::PlatformResult{.platform = Platform::Twitch, .ok = ok}}});
    ASSERT_TRUE(run(save_stream_info(*engine_, doc)));
  }
  std::size_t history() { return run(load_stream_info(*engine_))->history.size(); }

  std::shared_ptr<BroadcastlessYoutube> youtube_ = std::make_shared<BroadcastlessYoutube>();
};

TEST_F(AddedStreamInfo, OnlyRecentAcceptedInfoIsGivenToTheAddedPlatforms) {
  struct Case {
    const char* name;
    std::int64_t age_ms;
    bool ok;
    bool applied;
  };
  // The ages test the edges of the recent check: a negative age puts the stamp a minute ahead of
  // the clock, and exactly twelve hours is already too old. The last case is recent but has no
  // accepted result.
  const Case cases[] = {
      {"an hour old and taken", 3'600'000, true, true},
      {"stamped in the future", -60'000, true, true},
      {"twelve hours old", kAddedInfoRecentMs, true, false},
      {"refused everywhere", 60'000, false, false},
  };
  for (const auto& c : cases) {
    saved(c.age_ms, c.ok);
    // Twitch is named twice, as when two Twitch destinations are added together. The 1 ms wait
    // replaces the real pause between YouTube attempts.
    run(added_stream_info_task({Platform::Twitch, Platform::Youtube, Platform::Twitch}, engine_, true, 1ms));
    const auto doc = run(load_stream_info(*engine_));
    // Applying the info adds a history entry of its own, so 1 becomes 2; a case that is turned
    // down keeps its single entry.
    EXPECT_EQ(doc->history.size(), c.applied ? 2u : 1u) << c.name;
    if (!c.applied) {
      EXPECT_EQ(youtube_->asked.load(), 0) << c.name << ": YouTube isn't tried either";
      continue;
    }
    const auto& results = doc->history.front().results;
    ASSERT_EQ(results.size(), 2u) << c.name << ": each platform once";
    EXPECT_TRUE(results[0].ok);
    EXPECT_TRUE(results[1].waiting) << "YouTube waits for its broadcast";
    // The one call comes from the first apply. No hub is live, so the loop ends after its first
    // sleep.
    EXPECT_EQ(youtube_->asked.load(), 1) << c.name << ": no stream is live: no YouTube attempt";
    // The connector is shared by all cases, so the count must go back to zero for the next one.
    youtube_->asked = 0;
  }
  ASSERT_TRUE(run(save_stream_info(*engine_, {})));
  run(added_stream_info_task({Platform::Twitch}, engine_, false, 1ms));
  EXPECT_EQ(history(), 0u) << "no history: nothing to give";
}

TEST_F(AddedStreamInfo, YouTubeIsTriedTwentyTimesWhileTheStreamLastsThenLeftWaiting) {
  // A live hub keeps the retry loop going; without it the task would stop after its first wait.
  golive::hub_begin_stream(*get_or_create_hub(engine_->golive(), "main", false));
  // The entry was accepted by Twitch while only YouTube is added: success on any platform is
  // enough.
  saved(60'000, true);
  base::testing::LogCapture logs;
  run(added_stream_info_task({Platform::Youtube}, engine_, true, 1ms));
  // One call from the first apply and one for each of the 20 attempts, 21 in all.
  EXPECT_EQ(youtube_->asked.load(), 1 + kYoutubePendingAttempts);
  EXPECT_TRUE(run(load_stream_info(*engine_))->youtube_pending) << "the info still waits for a broadcast";
  EXPECT_FALSE(logs.contains("YouTube refused")) << "no broadcast yet isn't a refusal";
}

}  // namespace
}  // namespace corvalith::engine
