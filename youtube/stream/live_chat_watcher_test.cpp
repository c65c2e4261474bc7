/*
 * Runs the watcher to its own end against scripted fakes for the listings, the sign-in and the
 * streaming chat, then checks the events it sent, the pauses it asked for and what is left in the
 * live cell and the `Api`. A test sets its answers first and calls run() afterwards. Both runs
 * finish on a 401 listing with a refused token renewal, because run() returns only once the
 * watcher has stopped. The two pause formulas are checked on their own, without the fixture.
 */
#include "youtube/stream/live_chat_watcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/testing/run_task.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::answer_bytes;
using testing::FakeReply;
using testing::FakeRequest;
using testing::text_message;
namespace pb = testing::pb;
using std::chrono::milliseconds;

class LiveChatWatcherTest : public ::testing::Test {
 protected:
  // The Data API answers in turn; the last one repeats.
  void answers(std::vector<FakeReply> replies) {
    // Request n gets reply n, held at the last index: with three replies the fourth request gets
    // replies[2] again. There must be at least one reply.
    fake_.on_api([this, replies = std::move(replies)](const FakeRequest& r) {
      EXPECT_EQ(r.path(), "/youtube/v3/liveBroadcasts");
      EXPECT_EQ(r.query(), "part=snippet&broadcastStatus=active&broadcastType=all&maxResults=50");
      const std::size_t n = listings_++;
      return replies[std::min(n, replies.size() - 1)];
    });
  }
  void sign_in_refused() {
    // Takes the place of the fake's default token answer, which would hand out a fresh access
    // token and let the watcher go on after a 401.
    fake_.on_token([](const FakeRequest&) { return FakeReply::json(400, R"({"error":"invalid_grant"})"); });
  }
  // Runs the watcher until it ends by itself; the events it sent.
  std::vector<core::Event> run() {
    // The coroutine reaches `this` through the lambda object, so the lambda stays in a named
    // variable until the runner is done.
    auto body = [this]() -> async::Task<std::vector<core::Event>> {
      // Nothing is read before the watcher ends, so a test's events must all fit into the 256
      // places.
      auto [tx, rx] = async::bounded_queue<core::Event>(256);
      WatcherOptions options;
      options.idle = milliseconds(10);
      options.quick_idle = milliseconds(10);
      // Records the pause and returns at once, so a wait of a minute or of most of a day costs no
      // test time.
      options.wait = [this](milliseconds d) -> async::Task<void> {
        std::lock_guard lock(mutex_);
        waits_.push_back(d);
        // Sampled while the watcher is pausing; the index matches the one in waits_.
        pause_seen_.push_back(api_->quota_pause_left().has_value());
        co_return;
      };
      // The sender moves into the watcher and run() keeps none, as the loop below ends only when
      // recv() yields nothing.
      auto watcher = watch_youtube_live_chat(api_, std::move(tx), wake_, live_, std::move(options));
      co_await std::move(watcher);
      std::vector<core::Event> out;
      while (auto e = co_await rx.recv()) out.push_back(std::move(*e));
      co_return out;
    };
    return runner_.run(body());
  }
  static std::string name_of(const core::Event& e) {
    // Connector events go by their state, with the attempt added for a reconnect, so "reconnecting
    // 2" also checks the count.
    if (const auto* c = std::get_if<core::EventKind::Connector>(&e.kind)) {
      std::string name(core::connector_state_name(c->status));
      if (const auto* r = std::get_if<core::ConnectorStatus::Reconnecting>(&c->status)) {
        name += " " + std::to_string(r->attempt);
      }
      return name;
    }
    return std::string(core::event_kind_name(e.kind));
  }
  static std::vector<std::string> names(const std::vector<core::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(name_of(e));
    return out;
  }

  // Declared before api_, whose initializer calls it, and therefore destroyed after it.
  testing::FakeYoutube fake_;
  std::shared_ptr<Api> api_ = fake_.api();
  std::shared_ptr<async::Notify> wake_ = std::make_shared<async::Notify>();
  std::shared_ptr<LiveCell> live_ = std::make_shared<LiveCell>();
  base::testing::TaskRunner runner_;
  std::atomic<std::size_t> listings_{0};
  std::mutex mutex_;
  std::vector<milliseconds> waits_;
  std::vector<bool> pause_seen_;
};

// b-0 has no chat, so b-1 is chosen ahead of b-2, and " chat-1 " must be requested without its
// blanks.
TEST_F(LiveChatWatcherTest, TheFirstLiveChatIsFollowedUntilItEnds) {
  answers({FakeReply::json(200, R"({"items":[
             {"id":" b-0 "},
             {"id":"b-1","snippet":{"liveChatId":" chat-1 "}},
             {"id":"b-2","snippet":{"liveChatId":"chat-2"}}]})"),
           FakeReply::json(200, R"({"items":[]})"),
           FakeReply::json(401, "{}")});
  sign_in_refused();
  pb::LiveChatMessageListResponse r;
  *r.add_items() = text_message("a", "hello");
  // The first call ends cleanly after one message and the second ends with gRPC's NOT_FOUND. Two
  // calls but one "stream_online" show that reopening the stream does not count as going live
  // again.
  fake_.chat.script({{.messages = {answer_bytes(r)}, .status = 0}, {.status = 5}});

  const auto events = run();
  EXPECT_EQ(names(events), (std::vector<std::string>{"connected", "stream_online", "chat_message", "stream_offline",
                                                     "sign_in_needed"}));
  ASSERT_EQ(fake_.chat.calls().size(), 2u);
  EXPECT_EQ(fake_.chat.calls()[0].request, encode_chat_stream_request("chat-1", std::nullopt));
  EXPECT_FALSE(live_->get());
  EXPECT_TRUE(api_->cached_broadcast_ids().empty());  // forgotten when the chat ended
  EXPECT_EQ(fake_.token_calls.load(), 1);             // a refused renewal is not asked again
}

TEST_F(LiveChatWatcherTest, FailuresBackOffAndTheQuotaPausesUntilPacificMidnight) {
  answers({FakeReply::json(500, "{}"), FakeReply::json(500, "{}"), FakeReply::json(500, "{}"),
           FakeReply::json(200, R"({"items":[{"id":"b-1"}]})"),
           FakeReply::json(429, "{}").with_header("Retry-After", "60"),
           FakeReply::json(403, R"({"error":{"errors":[{"reason":"quotaExceeded"}]}})"),
           FakeReply::json(401, "{}")});
  sign_in_refused();
  const auto events = run();
  // The good listing brings "connected" back but does not restart the count: the 429 after it is
  // attempt 4.
  EXPECT_EQ(names(events), (std::vector<std::string>{"connected", "reconnecting 1", "reconnecting 2", "reconnecting 3",
                                                     "connected", "reconnecting 4", "disconnected", "sign_in_needed"}));
  EXPECT_EQ(std::get<core::ConnectorStatus::Disconnected>(std::get<core::EventKind::Connector>(events[6].kind).status)
                .reason,
            "YouTube's daily chat limit is used up; it resets after midnight Pacific time");
  // Three failures, one slow-down and the quota; the idle wait after the listing without a chat
  // does not come through `wait`.
  ASSERT_EQ(waits_.size(), 5u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(waits_[i], milliseconds(1000LL << i));
    EXPECT_LT(waits_[i], milliseconds((1000LL << i) + 500));
  }
  EXPECT_EQ(waits_[3], milliseconds(60'000));  // slowed down: the asked wait wins over 40 s
  // Longer than the slow-down pause can get, so the quota wait is not held to that limit.
  EXPECT_GT(waits_[4], milliseconds(60'000));
  EXPECT_LE(waits_[4], milliseconds((24 * 3600 + 300) * 1000LL));
  EXPECT_TRUE(pause_seen_[4]);  // the polled operations see the pause meanwhile
  EXPECT_FALSE(api_->quota_pause_left());
  // A broadcast without a chat is remembered too, and the failed listings after it do not erase
  // it.
  EXPECT_EQ(api_->cached_broadcast_ids(), std::vector<std::string>{"b-1"});
  EXPECT_EQ(fake_.token_calls.load(), 1);
}

TEST(LiveChatWatcherWaits, SlowDownAndFailureWaitsFollowTheirLadders) {
  EXPECT_EQ(watcher_slow_down_wait(1, milliseconds(5'000)), milliseconds(5'000));
  EXPECT_EQ(watcher_slow_down_wait(3, milliseconds(5'000)), milliseconds(20'000));
  // 5 · 2^4 is 80 s, cut to 60 s.
  EXPECT_EQ(watcher_slow_down_wait(9, milliseconds(1'000)), milliseconds(60'000));
  // 2^6 is 64 s, cut to 60 s; below, 2^5 is 32 s and 1,499 mod 500 adds 499 ms.
  EXPECT_EQ(watcher_failure_wait(7, 0), milliseconds(60'000));
  EXPECT_EQ(watcher_failure_wait(6, 1'499), milliseconds(32'499));
}

}  // namespace
}  // namespace corvalith::youtube
