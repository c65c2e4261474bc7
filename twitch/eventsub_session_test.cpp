/*
 * Runs the session coroutine against a fake Twitch server and checks the events it puts on the
 * queue, in exact order. A test scripts the WebSocket side and the Helix answers, calls `start()`,
 * then pulls events one at a time, so a surplus or missing event shows up as a mismatch at the
 * next read. Handlers must be registered before `start()`, because the session is spawned there
 * and connects on its own. The last test needs no server and checks only the pure timing
 * functions.
 */
#include "twitch/eventsub_session.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "twitch/testing/fake_twitch.hpp"

namespace corvalith::twitch {
namespace {

using connector::testing::FakeWebSocket;
using testing::FakeReply;
using testing::FakeRequest;
using testing::FakeTwitch;

// The id goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string welcome(const std::string& id, int keepalive = 10) {
  return R"({"metadata":{"message_type":"session_welcome"},"payload":{"session":{"id":")" + id +
         R"(","keepalive_timeout_seconds":)" + std::to_string(keepalive) + "}}}";
}
// `user` serves as both id and display name. Passing the same `message_id` twice plays Twitch
// repeating one notification.
std::string follow(const std::string& message_id, const std::string& user) {
  return R"({"metadata":{"message_id":")" + message_id +
         R"(","message_type":"notification","subscription_type":"channel.follow"},"payload":{"event":{"user_id":")" + user +
         R"(","user_name":")" + user + R"("}}})";
}

// Runs one session against the fake and reads what it puts on the queue.
class EventSubTest : public ::testing::Test {
 protected:
  EventSubTest() {
    // Counts a call before choosing the answer, so refused subscriptions count as well. Without
    // `subscribe_answer_` every topic is accepted with 202.
    twitch_.on("POST /helix/eventsub/subscriptions", [this](const FakeRequest& r) {
      ++subscriptions_;
      auto body = json::parse_value(r.body);
      const std::string type = (*body)["type"];
      if (subscribe_answer_) return subscribe_answer_(type);
      return FakeReply::json(202, "{}");
    });
  }
  // The session is aborted first; otherwise stopping the server would look like a lost connection
  // and set off reconnects every 10 ms.
  ~EventSubTest() override {
    session_.abort();
    twitch_.server().stop();
  }

  void start() {
    auto [tx, rx] = async::bounded_queue<core::Event>(256);
    rx_ = std::make_shared<async::QueueReceiver<core::Event>>(std::move(rx));
    EventSubOptions options;
    options.ca_bundle = twitch_.authority().bundle();
    // A fixed 10 ms replaces the default pause of at least 1 s, which keeps the reconnect tests
    // quick.
    options.reconnect_delay = [](std::uint32_t) { return std::chrono::milliseconds(10); };
    options.handover_drain = std::chrono::milliseconds(500);
    session_ = async::spawn_abortable(runner_.executor(), "eventsub under test",
                                      run_eventsub_session("100", twitch_.endpoints().eventsub_url, twitch_.helix(),
                                                           std::move(tx), std::move(options)));
  }

  // The next event, or none within the limit.
  std::optional<core::Event> next(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    auto rx = rx_;
    // The receiver and limit are parameters rather than captures: a coroutine copies its
    // parameters into its own frame, while captures stay behind in the lambda object.
    auto task = [](std::shared_ptr<async::QueueReceiver<core::Event>> rx,
                   std::chrono::milliseconds limit) -> async::Task<std::optional<core::Event>> {
      auto got = co_await async::with_timeout(rx->recv(), limit);
      if (!got) co_return std::nullopt;
      co_return std::move(*got);
    };
    return runner_.run(task(rx, limit));
  }
  // Consumes one event whatever its kind. An unexpected kind comes back in parentheses, so a
  // failed comparison names what arrived instead.
  std::string next_state() {
    auto e = next();
    if (!e) return "(nothing)";
    if (const auto* c = std::get_if<core::kind::Connector>(&e->kind)) return std::string(core::connector_state_name(c->status));
    return "(" + std::string(core::event_kind_name(e->kind)) + ")";
  }
  std::string next_follower() {
    auto e = next();
    if (!e) return "(nothing)";
    if (const auto* f = std::get_if<core::kind::Follow>(&e->kind)) return f->actor.display_name;
    return "(" + std::string(core::event_kind_name(e->kind)) + ")";
  }

  FakeTwitch twitch_;
  base::testing::TaskRunner runner_;
  // Atomic because the server's handler increments it while the test body reads it.
  std::atomic<int> subscriptions_{0};
  std::function<FakeReply(const std::string& type)> subscribe_answer_;
  std::shared_ptr<async::QueueReceiver<core::Event>> rx_;
  async::AbortHandle session_;
};

// Four follows are spread over two connections, with n-3 sent on both. The queue must show Ann,
// Bob, Cid and Dee once each, with no second "connected" in between.
TEST_F(EventSubTest, NotificationsBecomeEventsAndAHandoverLosesAndRepeatsNothing) {
  std::atomic<bool> second_open{false};
  std::mutex m;
  std::condition_variable cv;
  twitch_.on("GET /ws", [&](const FakeRequest& r) {
    EXPECT_NE(r.query().find("keepalive_timeout_seconds=30"), std::string::npos);
    FakeReply up;
    up.websocket = [&](FakeWebSocket& ws) {
      ws.send_text(welcome("s-1"));
      // Waits for 18 requests, the WebSocket upgrade plus seventeen subscriptions, so the first
      // follow is sent only once the whole subscribe pass has reached the server.
      twitch_.server().wait_for_requests(1 + eventsub_topics().size(), std::chrono::seconds(5));
      ws.send_text(follow("n-1", "Ann"));
      ws.send_text(R"({"metadata":{"message_type":"session_keepalive"},"payload":{}})");
      // Neither the keepalive before it nor this unparsable frame may produce an event or end the
      // connection: the next event read after Ann is Bob.
      ws.send_text("not json at all");
      ws.send_text(R"({"metadata":{"message_type":"session_reconnect"},"payload":{"session":{"reconnect_url":")" +
                   twitch_.server().ws_base() + R"(/ws2"}}})");
      ws.send_text(follow("n-2", "Bob"));  // still on the old connection during the handover
      std::unique_lock lock(m);
      // Keeps the old connection open until the new one has sent its welcome. The 5 s limit lets a
      // handover that never happens fail the test instead of hanging it.
      cv.wait_for(lock, std::chrono::seconds(5), [&] { return second_open.load(); });
      ws.send_text(follow("n-3", "Cid"));  // after the new one stands, before Twitch closes the old
      // Closing the replaced connection must not count as a loss; a "reconnecting" event would
      // break the sequence read below.
      ws.send_close(4004);
    };
    return up;
  });
  twitch_.on("GET /ws2", [&](const FakeRequest& r) {
    EXPECT_EQ(r.query(), "");  // the address exactly as Twitch gave it
    FakeReply up;
    up.websocket = [&](FakeWebSocket& ws) {
      ws.send_text(welcome("s-2"));
      {
        // The flag is set under the mutex so the waiting handler can't check it, miss the
        // notification and then sleep until its limit.
        std::lock_guard lock(m);
        second_open = true;
      }
      cv.notify_all();
      ws.send_text(follow("n-3", "Cid"));  // Twitch repeats it on the new connection
      ws.send_text(follow("n-4", "Dee"));
      ws.wait_closed(std::chrono::seconds(5));
    };
    return up;
  });
  start();
  EXPECT_EQ(next_state(), "connected");
  EXPECT_EQ(next_follower(), "Ann");
  EXPECT_EQ(next_follower(), "Bob");
  EXPECT_EQ(next_follower(), "Cid");
  EXPECT_EQ(next_follower(), "Dee");
  EXPECT_FALSE(next(std::chrono::milliseconds(300)));  // no status for a handover, no repeat
  // One subscribe pass only: the handover makes none.
  EXPECT_EQ(subscriptions_.load(), static_cast<int>(eventsub_topics().size()));
  const auto seen = twitch_.server().requests();
  const auto first = std::find_if(seen.begin(), seen.end(), [](const FakeRequest& r) { return r.path() == "/helix/eventsub/subscriptions"; });
  ASSERT_NE(first, seen.end());
  auto body = json::parse_value(first->body);
  // The subscriptions must be bound to the session id from the first welcome, not to that of the
  // handover's connection.
  EXPECT_EQ((*body)["transport"]["session_id"], "s-1");
  EXPECT_EQ((*body)["condition"]["broadcaster_user_id"], "100");
}

TEST_F(EventSubTest, KeepalivesKeepTheConnectionPastTheDeadline) {
  twitch_.on("GET /ws", [&](const FakeRequest&) {
    FakeReply up;
    up.websocket = [&](FakeWebSocket& ws) {
      ws.send_text(welcome("s-1", 1));  // 2 s without a frame would be a loss
      // Each gap of 600 ms is below the 2 s deadline, but the five together make 3000 ms. The
      // follow can therefore arrive only if every keepalive starts the deadline afresh.
      for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ws.send_text(R"({"metadata":{"message_type":"session_keepalive"},"payload":{}})");
      }
      ws.send_text(follow("n-1", "Zed"));
      ws.wait_closed(std::chrono::seconds(5));
    };
    return up;
  });
  start();
  EXPECT_EQ(next_state(), "connected");
  EXPECT_EQ(next_follower(), "Zed");  // 3 s in, on the first connection
  // A second request here would mean the session had dropped the connection and come back.
  EXPECT_EQ(twitch_.server().count("/ws"), 1u);
}

TEST_F(EventSubTest, ALostConnectionReconnectsSubscribesAgainAndReadsTheMissedFollows) {
  std::atomic<int> connection{0};
  twitch_.on("GET /ws", [&](const FakeRequest&) {
    FakeReply up;
    up.websocket = [&](FakeWebSocket& ws) {
      const int n = ++connection;
      ws.send_text(welcome("s-" + std::to_string(n), 1));  // a keepalive of 1 s: 2 s without a frame is a loss
      if (n == 1) {
        // 2600 ms of silence outlasts the deadline of 1 + min(1, 5) = 2 s, so the session has to
        // detect the loss itself; the server doesn't close the socket.
        std::this_thread::sleep_for(std::chrono::milliseconds(2600));  // the keepalive never comes
      }
      ws.wait_closed(std::chrono::seconds(5));
    };
    return up;
  });
  twitch_.on("GET /helix/channels/followers", [](const FakeRequest& r) {
    EXPECT_EQ(r.query(), "broadcaster_id=100&first=100");
    // The far-off years put one follow on either side of the outage whatever the date of the test
    // run.
    return FakeReply::json(200, R"({"data":[{"user_id":"9","user_name":"Late","followed_at":"2999-01-01T00:00:00Z"},
                                            {"user_id":"8","user_name":"Early","followed_at":"2000-01-01T00:00:00Z"}]})");
  });
  start();
  EXPECT_EQ(next_state(), "connected");
  EXPECT_EQ(next_state(), "reconnecting");
  EXPECT_EQ(next_state(), "connected");
  EXPECT_EQ(next_follower(), "Late");  // only follows after the outage began
  // Two full passes, 2 x 17 = 34 calls: unlike a handover, a reconnect has to subscribe everything
  // again.
  EXPECT_EQ(subscriptions_.load(), 2 * static_cast<int>(eventsub_topics().size()));
}

// Three kinds of refusal get different treatment, and none of them keeps the session from reaching
// "connected".
TEST_F(EventSubTest, SubscriptionRefusalsAreReportedOrStopThePass) {
  subscribe_answer_ = [](const std::string& type) {
    if (type == "channel.follow") return FakeReply::json(403, R"({"message":"subscription missing proper authorization"})");
    if (type.starts_with("channel.poll")) return FakeReply::json(403, R"({"message":"missing scope"})");
    // An already existing subscription counts as made, whatever the letter case of the message.
    if (type == "channel.cheer") return FakeReply::json(409, R"({"message":"subscription Already Exists"})");
    return FakeReply::json(202, "{}");
  };
  twitch_.on("GET /ws", [&](const FakeRequest&) {
    FakeReply up;
    up.websocket = [&](FakeWebSocket& ws) {
      ws.send_text(welcome("s"));
      ws.wait_closed(std::chrono::seconds(5));
    };
    return up;
  });
  start();
  auto missing = next();
  ASSERT_TRUE(missing);
  const auto& status = std::get<core::kind::Connector>(missing->kind).status;
  ASSERT_TRUE(std::holds_alternative<core::ConnectorStatus::ScopesMissing>(status));
  // Only the follow topic is listed: the refused poll topics and the 409 are left out, and the
  // report comes before "connected".
  EXPECT_EQ(std::get<core::ConnectorStatus::ScopesMissing>(status).scopes, std::vector<std::string>{"channel.follow"});
  EXPECT_EQ(next_state(), "connected");
}

TEST_F(EventSubTest, ARateLimitedSubscriptionEndsTheConnectionWithoutAStatus) {
  std::atomic<int> subscribe_calls{0};
  subscribe_answer_ = [&](const std::string&) {
    // Only the fifth call is refused, with a reset time far in the future. The first pass breaks
    // off there, and the second connection's pass begins at call 6 and succeeds.
    if (++subscribe_calls == 5) return FakeReply::json(429, "{}").with_header("Ratelimit-Reset", "99999999999");
    return FakeReply::json(202, "{}");
  };
  twitch_.on("GET /ws", [&](const FakeRequest&) {
    FakeReply up;
    up.websocket = [&](FakeWebSocket& ws) {
      ws.send_text(welcome("s"));
      ws.wait_closed(std::chrono::seconds(5));
    };
    return up;
  });
  start();
  // The first event is "reconnecting" because "connected" is reported only after a completed
  // subscribe pass.
  EXPECT_EQ(next_state(), "reconnecting");
  EXPECT_EQ(next_state(), "connected");
}

TEST_F(EventSubTest, ARevokedAuthorizationSignsOutOnceAndEnds) {
  twitch_.on("GET /ws", [&](const FakeRequest&) {
    FakeReply up;
    up.websocket = [&](FakeWebSocket& ws) {
      ws.send_text(welcome("s"));
      // Revoking only after all 18 requests lets the subscribe pass finish, so "connected"
      // precedes the sign-out.
      twitch_.server().wait_for_requests(1 + eventsub_topics().size(), std::chrono::seconds(5));
      ws.send_text(
          R"({"metadata":{"message_type":"revocation"},"payload":{"subscription":{"type":"channel.follow","status":"authorization_revoked"}}})");
      ws.wait_closed(std::chrono::seconds(5));
    };
    return up;
  });
  start();
  EXPECT_EQ(next_state(), "connected");
  EXPECT_EQ(next_state(), "sign_in_needed");
  // 300 ms is thirty times the reconnect pause set in `start()`, long enough for an unwanted new
  // attempt to show.
  EXPECT_FALSE(next(std::chrono::milliseconds(300)));
  EXPECT_EQ(twitch_.server().count("/ws"), 1u);  // no new connection after the sign-out
}

TEST(EventSubTimes, KeepaliveDeadlinesAndReconnectPauses) {
  EXPECT_EQ(keepalive_deadline(1).count(), 2);
  EXPECT_EQ(keepalive_deadline(4).count(), 8);
  EXPECT_EQ(keepalive_deadline(10).count(), 15);
  EXPECT_EQ(keepalive_deadline(600).count(), 605);
  const std::int64_t waits_s[] = {1, 2, 4, 8, 16, 32, 60, 60};
  for (std::uint32_t attempt = 1; attempt <= 8; ++attempt) {
    // 1'000'000'000'123 mod 500 is 123, the jitter added to every pause. Attempt 6 gives 2^5 = 32
    // s; attempt 7 would give 64 s and is cut to 60 s.
    EXPECT_EQ(reconnect_delay(attempt, 1'000'000'000'123).count(), waits_s[attempt - 1] * 1000 + 123) << attempt;
  }
}

}  // namespace
}  // namespace corvalith::twitch
