/*
 * Checks the body of a planned broadcast on its own, then the whole request through the connector.
 * The first test calls the body function directly. The fixture's tests send the request to a fake
 * YouTube that gives one settable reply, and look at the link or error that comes back and at what
 * was sent.
 */
#include "youtube/api/scheduled_broadcast.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "core/model/connector_error.hpp"
#include "youtube/connector/youtube_connector.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::FakeReply;
using testing::FakeRequest;

// Takes optionals so that a case can tell an absent title or description from an empty one, which
// the body treats differently for the description.
core::StreamInfo info_of(std::optional<std::string> title, std::optional<std::string> description) {
  core::StreamInfo info;
  info.title = std::move(title);
  info.description = std::move(description);
  return info;
}

TEST(YoutubeScheduledBroadcast, TheTitleIsCutOrLiveAndTheDescriptionOnlyWhenGiven) {
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\u00E9";
  struct Case {
    std::optional<std::string> title;
    std::string want;
  };
  // Blank includes the wide space U+3000, not only ASCII spaces and tabs. The last two cases count
  // characters: 100 accented letters are 200 bytes and stay whole, and one more "x" is cut off.
  const std::vector<Case> cases = {
      {std::nullopt, "Live"},
      {"", "Live"},
      {" \t\u3000", "Live"},
      {"  Friday  ", "  Friday  "},
      {std::string(150, 't'), std::string(100, 't')},
      {accents, accents},
      {accents + "x", accents},
  };
  for (const auto& c : cases) {
    const auto body = scheduled_broadcast_body(info_of(c.title, std::nullopt), 0, Privacy::Public);
    EXPECT_EQ(body["snippet"]["title"], c.want) << c.title.value_or("(none)");
    EXPECT_FALSE(body["snippet"].contains("description"));
  }

  // The 999 milliseconds at the end are dropped, not rounded up to 18:30:01. The empty description
  // appears in the body because it was given.
  const auto body = scheduled_broadcast_body(info_of("Show", ""), 1'741'545'000'999, Privacy::Unlisted);
  EXPECT_EQ(body, json::Value({{"snippet", {{"title", "Show"}, {"scheduledStartTime", "2025-03-09T18:30:00Z"}, {"description", ""}}},
                               {"status", {{"privacyStatus", "unlisted"}, {"selfDeclaredMadeForKids", false}}},
                               {"contentDetails",
                                {{"enableAutoStart", false},
                                 {"enableAutoStop", false},
                                 {"monitorStream", {{"enableMonitorStream", false}}}}}}));
}

class YoutubeScheduleTest : public ::testing::Test {
 protected:
  YoutubeScheduleTest() {
    // The reply is copied under the mutex, because requests may be answered on another thread than
    // the one on which the test calls answer().
    fake_.on_api([this](const FakeRequest&) {
      std::lock_guard lock(mutex_);
      return reply_;
    });
  }
  // The new reply holds for all later requests until the next call.
  void answer(FakeReply r) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(r);
  }
  connector::Result<connector::BroadcastLink> schedule(core::StreamInfo info, std::int64_t start_ms) {
    return runner_.run(yt_.schedule_broadcast(std::move(info), start_ms));
  }

  testing::FakeYoutube fake_;
  std::shared_ptr<Api> api_ = fake_.api();
  YoutubeConnector yt_{api_, std::make_shared<LiveCell>()};
  base::testing::TaskRunner runner_;
  std::mutex mutex_;
  FakeReply reply_ = FakeReply::json(200, R"({"id":"b-42"})");
};

TEST_F(YoutubeScheduleTest, TheNewBroadcastIsPostedAndItsWatchPageAnswered) {
  api_->set_privacy_provider([] { return Privacy::Private; });
  // One millisecond before 1970 must come out as 23:59:59 of the day before. Dividing towards zero
  // would give midnight of 1970 instead.
  auto made = schedule(info_of("Friday stream", "We build things"), -1);
  ASSERT_TRUE(made) << core::connector_error_text(made.error());
  EXPECT_EQ(*made, (connector::BroadcastLink{"b-42", "https://www.youtube.com/watch?v=b-42"}));
  const auto sent = fake_.requests();
  // A single request: the new broadcast isn't bound to a key, and nothing is listed first.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method + " " + sent[0].target,
            "POST /youtube/v3/liveBroadcasts?part=id%2Csnippet%2Cstatus%2CcontentDetails");
  const auto body = *json::parse_value(sent[0].body);
  EXPECT_EQ(body["snippet"]["scheduledStartTime"], "1969-12-31T23:59:59Z");
  EXPECT_EQ(body["snippet"]["description"], "We build things");
  // The privacy comes from the provider set above, not from the stream info.
  EXPECT_EQ(body["status"]["privacyStatus"], "private");
}

TEST_F(YoutubeScheduleTest, AnAnswerWithoutIdAndARefusalAreRefusedAndTheQuotaStartsNoPause) {
  // Four successful answers without a usable id: empty, a number, absent, and a body that isn't an
  // object at all.
  for (const char* answer_text : {R"({"id":""})", R"({"id":42})", R"({"kind":"youtube#liveBroadcast"})", "[]"}) {
    answer(FakeReply::json(200, answer_text));
    auto made = schedule(info_of(std::nullopt, std::nullopt), 0);
    ASSERT_FALSE(made) << answer_text;
    EXPECT_EQ(core::connector_error_text(made.error()), "YouTube refused: YouTube scheduled a broadcast without an id")
        << answer_text;
  }

  answer(FakeReply::json(400, R"({"error":{"code":400,"message":"Scheduled start time is required","errors":[{"reason":"invalid"}]}})"));
  auto refused = schedule(info_of("x", std::nullopt), 0);
  ASSERT_FALSE(refused);
  // YouTube's own message follows the context, so the user sees both what failed and why.
  EXPECT_EQ(core::connector_error_text(refused.error()),
            "YouTube refused: couldn't schedule a live broadcast: Scheduled start time is required");

  answer(FakeReply::json(403, R"({"error":{"code":403,"message":"quota","errors":[{"reason":"quotaExceeded"}]}})"));
  auto quota = schedule(info_of("x", std::nullopt), 0);
  ASSERT_FALSE(quota);
  // A used-up quota becomes a rate limit with a waiting time instead of a refusal. The bounds
  // check that the wait is above zero and at most one day plus 300 seconds.
  const auto* limited = std::get_if<core::ConnectorError::RateLimited>(&quota.error());
  ASSERT_NE(limited, nullptr);
  EXPECT_GT(limited->seconds, 0u);
  EXPECT_LE(limited->seconds, 86'400u + 300u);
  // The Api must report no pause, so a failed announcement doesn't hold back calls such as
  // starting a poll, which check for one first.
  EXPECT_FALSE(api_->quota_pause_left());
}

}  // namespace
}  // namespace corvalith::youtube
