/*
 * Runs the chapters task against a fake Google and a manual clock, then checks the alert it
 * publishes and the description it writes. Most tests install VideoYoutube, which returns a fixed
 * lookup result but edits the description through the real API code; one installs the real
 * connector to check the search for the video. alert_of is the common path: subscribe, start the
 * task, move the clock past the wait, read the frame.
 */
#include "show/markers/chapters_task.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/markers/markers.hpp"
#include "show/testing/show_testing.hpp"
#include "youtube/api/video_snippet.hpp"
#include "youtube/connector/youtube_connector.hpp"
#include "youtube/testing/fake_live_channel.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::show {
namespace {

using CE = core::ConnectorError;
using youtube::testing::FakeReply;
using youtube::testing::FakeRequest;

// YouTube with one video for the stream; its description is edited through
// the Data API of the fake Google.
class VideoYoutube final : public connector::testing::IdleConnector {
 public:
  // The lookup result is fixed at construction, so a test can choose a video, no video or an
  // error.
  VideoYoutube(std::shared_ptr<youtube::Api> api, connector::Result<std::optional<connector::LiveBroadcast>> video)
      : IdleConnector(core::Platform::Youtube, "VideoYoutube"), api_(std::move(api)), video_(std::move(video)) {}
  connector::Op<std::vector<std::string>> set_stream_info(core::StreamInfo) override {
    co_return std::unexpected(CE::NotSupported{core::Platform::Youtube, "x"});
  }
  // Ignores the start time it is given; the choice among several broadcasts is tested with the
  // real connector further down.
  connector::Op<std::optional<connector::LiveBroadcast>> current_broadcast(std::int64_t) override { co_return video_; }
  connector::Op<void> add_chapters(std::string video_id, std::string chapters) override {
    return youtube::youtube_add_chapters(api_, std::move(video_id), std::move(chapters));
  }

 private:
  std::shared_ptr<youtube::Api> api_;
  connector::Result<std::optional<connector::LiveBroadcast>> video_;
};

class ChaptersTask : public testing::ShowFixture {
 protected:
  // Set before the base SetUp runs, so the task's wait follows the manual clock.
  ChaptersTask() { clock_ = manual_; }
  void SetUp() override {
    testing::ShowFixture::SetUp();
    google_.on_api([this](const FakeRequest& r) {
      // The lock covers `written_`, which the handler fills and description() reads.
      std::lock_guard lock(mutex_);
      // A GET returns the existing description "Hi", which must survive in front of the chapters.
      // A request with another method is taken as the edit and its body is kept.
      if (r.method == "GET") return FakeReply::json(200, R"({"items":[{"snippet":{"title":"Stream","description":"Hi"}}]})");
      written_ = json::parse_value(r.body).value_or(json::Value());
      return FakeReply::json(200, "{}");
    });
  }
  // The task's alert, the clock moved past its wait.
  json::Value alert_of(std::int64_t since) {
    // Subscribed before the task starts, so its alert can't be missed.
    auto page = engine_->bus().subscribe_live();
    auto task = async::spawn_abortable(runtime_.executor(), "chapters", run_chapters_task(engine_, since));
    // The task must already be asleep. It works out its wake-up time from the clock when it runs,
    // so moving the clock earlier would leave it waiting another 90 seconds.
    EXPECT_TRUE(manual_->wait_for_sleepers(1));
    manual_->advance(kChaptersWaitMs);
    auto got = run(page.recv());
    // Up to ten real seconds for the task to finish, so it no longer runs when the caller changes
    // the connector or reads the description.
    EXPECT_TRUE(task.wait_until_finished(std::chrono::seconds(10)));
    if (!got) return json::Value();
    return json::parse_value(**got).value_or(json::Value());
  }
  void youtube_video(connector::Result<std::optional<connector::LiveBroadcast>> video) {
    engine_->connectors().install(std::make_shared<VideoYoutube>(google_.api(), std::move(video)), std::nullopt);
  }
  std::string description() {
    std::lock_guard lock(mutex_);
    // "(none)" means that no edit with a JSON object as its body has arrived.
    return written_.is_object() ? written_["snippet"]["description"].get<std::string>() : "(none)";
  }

  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
  youtube::testing::FakeYoutube google_;
  std::mutex mutex_;
  json::Value written_;
};

TEST_F(ChaptersTask, WithoutYoutubeTheAlertSaysSo) {
  // No connector is installed, so the task stops at its first check and the start time 0 plays no
  // part.
  const auto alert = alert_of(0);
  EXPECT_EQ(alert["type"], "live_alert");
  // The whole data object is compared, so an extra or missing field fails the test too.
  EXPECT_EQ(alert["data"], json::Value({{"id", "chapters:youtube"}, {"level", "warn"},
                                        {"message", "No chapters on YouTube"}, {"detail", "YouTube isn't connected."},
                                        {"cleared", false}}));
}

TEST_F(ChaptersTask, TheFailuresOfTheVideoAndOfTooFewChaptersAreTheDetail) {
  // An empty optional is a lookup that worked and found nothing, unlike the refusal below, whose
  // message is passed on.
  youtube_video(std::optional<connector::LiveBroadcast>());
  EXPECT_EQ(alert_of(0)["data"]["detail"], "YouTube has no video of this stream (yet).");
  youtube_video(std::unexpected(CE::Refused{core::Platform::Youtube, "the broadcast is private"}));
  EXPECT_EQ(alert_of(0)["data"]["detail"], "the broadcast is private");
  // The video starts now and the test adds no markers, so the single chapter counted is the
  // opening one at 0:00.
  youtube_video(std::optional<connector::LiveBroadcast>(connector::LiveBroadcast{"v1", base::now_unix_ms()}));
  EXPECT_EQ(alert_of(0)["data"]["detail"],
            "YouTube needs at least 3 chapters, 10 seconds apart; this stream has 1. Scene changes and big moments "
            "make them.");
  // None of the three failures reached the edit of the description.
  EXPECT_EQ(description(), "(none)");
}

TEST_F(ChaptersTask, ChaptersGoOnTheVideosClockIntoItsDescription) {
  const std::int64_t now = base::now_unix_ms();
  // Markers from before the video began are not its chapters; the chat spike is none either.
  sql("INSERT INTO markers(at, stream_started_at, kind, label) VALUES"
      "(" + std::to_string(now - 300'000) + ", 1, 'manual', 'Early'),"
      "(" + std::to_string(now - 299'000) + ", 1, 'manual', 'Live'),"
      "(" + std::to_string(now - 170'000) + ", 1, 'chat_spike', 'Spike'),"
      "(" + std::to_string(now - 140'000) + ", 1, 'raid', 'Raid <b>'),"
      "(" + std::to_string(now - 80'000) + ", 1, 'scene', 'Game'),"
      "(" + std::to_string(now - 20'000) + ", 1, 'manual', 'Show ended');");
  // The video began 200 s ago, so Raid at 140 s ago falls at 1:00, Game at 80 s ago at 2:00 and
  // Show ended at 20 s ago at 3:00. Early and Live lie 100 s and 99 s before the video.
  youtube_video(std::optional<connector::LiveBroadcast>(connector::LiveBroadcast{"v1", now - 200'000}));
  // The start time passed in is older than the first marker, so Early and Live can be left out
  // only because of the video's own start.
  const auto alert = alert_of(now - 400'000);
  // Success has no detail field, and the count of four includes the opening "Start".
  EXPECT_EQ(alert["data"], json::Value({{"id", "chapters:youtube"}, {"level", "warn"},
                                        {"message", "4 chapters added to your YouTube video."}, {"cleared", true}}));
  // The marker's label was "Raid <b>"; the angle brackets are gone from the chapter while the
  // letter stays.
  EXPECT_EQ(description(), "Hi\n\nChapters:\n0:00 Start\n1:00 Raid b\n2:00 Game\n3:00 Show ended");
}

TEST_F(ChaptersTask, TheYoutubeConnectorFindsTheStreamsVideoAmongTheChannelsBroadcasts) {
  const std::int64_t now = base::now_unix_ms();
  sql("INSERT INTO markers(at, stream_started_at, kind, label) VALUES"
      "(" + std::to_string(now - 140'000) + ", 1, 'raid', 'Raid'),"
      "(" + std::to_string(now - 80'000) + ", 1, 'scene', 'Game'),"
      "(" + std::to_string(now - 20'000) + ", 1, 'manual', 'Show ended');");
  youtube::testing::FakeLiveChannel channel;
  json::Value earlier = youtube::testing::FakeLiveChannel::broadcast("yesterday", "complete");
  // This broadcast began 24 hours ago, well before the start time the task is given, while v1
  // began 100 s after it.
  earlier["snippet"]["actualStartTime"] = youtube::testing::rfc3339(now - 86'400'000);
  json::Value video = youtube::testing::FakeLiveChannel::broadcast("v1", "complete");
  video["snippet"]["actualStartTime"] = youtube::testing::rfc3339(now - 200'000);
  channel.add_broadcast(earlier);
  channel.add_broadcast(video);
  google_.on_api([&](const FakeRequest& r) {
    // Other paths go to the fake channel, before the lock is taken; only the video's description
    // is served and recorded here.
    if (r.path() != "/youtube/v3/videos") return channel.answer(r);
    std::lock_guard lock(mutex_);
    if (r.method == "GET") return FakeReply::json(200, R"({"items":[{"snippet":{"title":"Stream","description":"Hi"}}]})");
    written_ = json::parse_value(r.body).value_or(json::Value());
    return FakeReply::json(200, "{}");
  });
  engine_->connectors().install(
      std::make_shared<youtube::YoutubeConnector>(google_.api(), std::make_shared<youtube::LiveCell>()), std::nullopt);
  EXPECT_EQ(alert_of(now - 300'000)["data"]["message"], "4 chapters added to your YouTube video.");
  // The edit went to v1, not to yesterday's broadcast.
  EXPECT_EQ(written_["id"], "v1");
  EXPECT_EQ(description(), "Hi\n\nChapters:\n0:00 Start\n1:00 Raid\n2:00 Game\n3:00 Show ended");
}

TEST_F(ChaptersTask, TheTaskStartsOnlyWithChaptersOn) {
  start_chapters_task(engine_, 0);
  // Chapters are off in the settings the fixture starts with, so no task is kept.
  EXPECT_EQ(engine_->tasks().kept(), 0u);
  auto moments = engine_->studio().moments();
  moments.youtube_chapters = true;
  engine_->studio().set_moments(moments);
  start_chapters_task(engine_, 0);
  EXPECT_EQ(engine_->tasks().kept(), 1u);
  // The kept task sleeps on a clock that nobody moves here, so it has to be ended rather than
  // waited for.
  engine_->tasks().end_all(std::chrono::seconds(5));
}

}  // namespace
}  // namespace corvalith::show
