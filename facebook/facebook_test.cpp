/*
 * Exercises the Graph client, the connector, the readers and the comment feed against a fake local
 * platform. Each networked test installs a function that answers requests, then runs coroutines to
 * completion on the fixture's runner and compares results, request texts or queued events. The
 * expected strings pin down how an error travels from Graph's reply through the connector to the
 * words a user sees.
 */
#include <gtest/gtest.h>

#include "base/async/first_of.hpp"
#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "connector/testing/fake_platform.hpp"
#include "facebook/comment_feed.hpp"
#include "facebook/facebook_connector.hpp"

namespace corvalith::facebook {
namespace {

using connector::testing::FakePlatform;
using connector::testing::FakeReply;
using connector::testing::FakeRequest;
using connector::testing::TestAuthority;

// The certificate authority is declared before the fake platform, which takes its address on
// construction. Members are built in declaration order, so the two must not be swapped.
class FacebookTest : public ::testing::Test {
 protected:
  FacebookTest() : fake_(&ca_) {}
  std::shared_ptr<const Graph> graph(std::string page = "page1") {
    // The base ends in a slash on purpose: the paths expected below hold only if Graph trims it
    // before adding its own.
    return std::make_shared<Graph>(fake_.base() + "/v21.0/", std::move(page), "page-token",
                                   connector::http::ClientOptions{.user_agent = "Corvalith/test", .ca_bundle = ca_.bundle()});
  }
  void answer(FakePlatform::Answer a) { fake_.set_answer(std::move(a)); }
  template <class T>
  std::string failure(const connector::Result<T>& r) {
    // A success turns into a text no case expects, so a missing failure shows up as a readable
    // mismatch.
    return r ? "(success)" : core::connector_error_text(r.error());
  }

  TestAuthority ca_;
  FakePlatform fake_;
  base::testing::TaskRunner runner_;
};

TEST_F(FacebookTest, GraphFailuresAreReadByCodeAndStatus) {
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> retry;
    std::string text;
  };
  // The rows cover each way a failure is told apart. An error code wins over the status, so a 400
  // with code 17 is a slow-down. A wait of 86400 is capped at 900, and "-5" isn't plain digits, so
  // the default of 60 stands. A 401 means a needed sign-in only when its JSON body has an error
  // entry.
  const Case cases[] = {
      {400, R"({"error":{"code":190,"message":"x"}})", std::nullopt, "Facebook needs you to sign in again"},
      {400, R"({"error":{"code":4}})", "120", "Facebook asked us to slow down; try again in 120 s"},
      {400, R"({"error":{"code":17}})", std::nullopt, "Facebook asked us to slow down; try again in 60 s"},
      {400, R"({"error":{"code":17}})", "86400", "Facebook asked us to slow down; try again in 900 s"},
      {400, R"({"error":{"code":17}})", "-5", "Facebook asked us to slow down; try again in 60 s"},
      {401, "<html></html>", std::nullopt, "Facebook refused: an unexpected reply (HTTP 401) that is not Facebook's"},
      {401, R"({"error":"x"})", std::nullopt, "Facebook needs you to sign in again"},
      {429, "", std::nullopt, "Facebook asked us to slow down; try again in 60 s"},
      {500, R"({"error":{"message":"m"}})", std::nullopt, "Facebook refused: m"},
      {500, "", std::nullopt, "Facebook refused: it said no without a reason"},
  };
  FacebookConnector facebook(graph());
  for (const auto& c : cases) {
    // Sending chat first looks up the live video, so the failure comes from that lookup and each
    // request must target live_videos.
    answer([&](const FakeRequest& r) {
      EXPECT_EQ(r.target.rfind("/v21.0/page1/live_videos?", 0), 0u) << r.target;
      EXPECT_EQ(r.header("Authorization"), "Bearer page-token");
      auto reply = FakeReply::json(c.status, c.body);
      if (c.retry) reply.with_header("Retry-After", *c.retry);
      return reply;
    });
    EXPECT_EQ(failure(runner_.run(facebook.send_chat("hi", std::nullopt))), c.text) << c.status << c.body;
  }
  // The printed form of Graph must not reveal its token.
  EXPECT_EQ(graph()->fmt().find("page-token"), std::string::npos);
  // A dot isn't allowed in an id, so this is refused before any request is made.
  FacebookConnector bad(graph("a.b"));
  EXPECT_EQ(failure(runner_.run(bad.send_chat("hi", std::nullopt))), "Facebook refused: that isn't a Facebook id");
}

TEST_F(FacebookTest, ALiveVideoMadeForIngestTakesTheChat) {
  std::vector<std::string> seen;
  answer([&](const FakeRequest& r) {
    seen.push_back(r.method + " " + r.path() + " " + r.body);
    if (r.method == "POST" && r.path() == "/v21.0/page1/live_videos") {
      // The null secure address makes Graph fall back to stream_url, which is then split after its
      // last slash into server and key.
      return FakeReply::json(200, R"({"id":"v9","secure_stream_url":null,"stream_url":"rtmps://live.example:443/rtmp/KEY","permalink_url":"/page/videos/9"})");
    }
    return FakeReply::json(200, "{}");
  });
  FacebookConnector facebook(graph());
  const auto target = runner_.run(facebook.prepare_ingest()).value();
  EXPECT_EQ(target.server, "rtmps://live.example:443/rtmp/");
  EXPECT_EQ(target.key, "KEY");
  EXPECT_EQ(target.label, "Facebook \xC2\xB7 new live video");
  // The chat goes straight to v9, because prepare_ingest remembered it. The reply id leaves no
  // trace in the request body.
  EXPECT_TRUE(runner_.run(facebook.send_chat("hello", "reply-ignored")));
  EXPECT_EQ(seen.back(), R"(POST /v21.0/v9/comments {"message":"hello"})");
  core::StreamInfo info;
  // 300 characters go in and 255 must reach Facebook. The tags aren't supported, so only the title
  // is reported as applied.
  info.title = std::string(300, 't');
  info.tags = std::vector<std::string>{"x"};
  EXPECT_EQ(runner_.run(facebook.set_stream_info(info)).value(), std::vector<std::string>{"title"});
  EXPECT_EQ(seen.back(), "POST /v21.0/v9 {\"title\":\"" + std::string(255, 't') + "\"}");
  EXPECT_EQ(runner_.run(facebook.ingest_url()).value(), std::string(kFacebookIngest));
  EXPECT_EQ(failure(runner_.run(facebook.ban_user("u", std::nullopt))), "Facebook doesn't let apps ban a viewer");
  // The same fake reply serves the scheduled video. It shows three defaults at once: -1500 ms
  // becomes -1 s, a missing title becomes "Live", and the relative permalink gains the Facebook
  // site in front.
  const auto link = runner_.run(facebook.schedule_broadcast(core::StreamInfo{}, -1500)).value();
  EXPECT_EQ(link.url, "https://www.facebook.com/page/videos/9");
  EXPECT_NE(seen.back().find(R"("planned_start_time":-1)"), std::string::npos);
  EXPECT_NE(seen.back().find(R"("title":"Live")"), std::string::npos);
}

TEST(FacebookReaders, TimesPermalinksStreamAddressesAndSignIns) {
  const auto want = parse_created_time("2024-01-15T10:20:30+0000");
  ASSERT_TRUE(want);
  // 12:20:30 at +0200 and 05:20:30 at -0500 are both 10:20:30 UTC, so a wrong sign on the offset
  // would fail one of these.
  EXPECT_EQ(parse_created_time("2024-01-15T12:20:30+0200"), want);
  EXPECT_EQ(parse_created_time("2024-01-15T05:20:30-0500"), want);
  // The day after 29 February 2024 is day 19783 since 1970, which checks the leap day against a
  // fixed number.
  EXPECT_EQ(parse_created_time("2024-03-01T00:00:00+0000"), 1'709'251'200'000);
  EXPECT_EQ(parse_created_time("2024-01-15 10:20:30"), std::nullopt);
  // Nothing follows the last slash, so there is no key. The next address has a key but the wrong
  // scheme.
  EXPECT_FALSE(split_stream_address("rtmps://x/rtmp/"));
  EXPECT_FALSE(split_stream_address("http://x/rtmp/k"));
  EXPECT_EQ(absolute_permalink("//www.example.org/x"), std::nullopt);  // used as it is: no scheme
  EXPECT_FALSE(absolute_permalink("http://www.facebook.com/x"));
  // Page "q" has no token and is dropped, while "p" and the user merely lack names and receive the
  // defaults "Page" and "Facebook".
  const auto sign_in = read_facebook_sign_in(*json::parse_value(R"({"user":{"id":"u"},"pages":[{"id":"p","access_token":"t"},{"id":"q"}]})"));
  ASSERT_TRUE(sign_in);
  EXPECT_EQ(sign_in->user_name, "Facebook");
  ASSERT_EQ(sign_in->pages.size(), 1u);
  EXPECT_EQ(sign_in->pages[0].name, "Page");
  EXPECT_FALSE(read_facebook_sign_in(*json::parse_value(R"({"user":{"id":"u"}})")));
  SeenComments seen;
  EXPECT_TRUE(seen.insert("a"));
  EXPECT_FALSE(seen.insert("a"));
  // These 2000 ids bring the total to 2001, one over capacity, which pushes out "a" as the oldest.
  for (int i = 0; i < 2000; ++i) seen.insert(std::to_string(i));
  EXPECT_TRUE(seen.insert("a"));  // forgotten after 2000 newer ids
}

TEST_F(FacebookTest, TheFeedDeliversEachCommentOnceAndStopsAtASignOut) {
  std::atomic<int> reads{0};
  answer([&](const FakeRequest& r) {
    if (r.path() == "/v21.0/page1/live_videos") return FakeReply::json(200, R"({"data":[{"id":"v1"}]})");
    // Lookups of the live video return above, so this counts comment reads only.
    const int n = ++reads;
    if (n == 1) {
      EXPECT_EQ(r.query().find("after="), std::string::npos);
      return FakeReply::json(200, R"({"data":[{"id":"c1","message":"hi","from":{"id":"page1","name":"Me"}},
                                              {"id":"c2","from":{"id":"9","name":"Ann"},"created_time":"2024-01-15T10:20:30+0000"}],
                                      "paging":{"cursors":{"after":"CUR"}}})");
    }
    if (n == 2) {
      EXPECT_NE(r.query().find("after=CUR"), std::string::npos);
      // c2 comes again to prove it isn't delivered twice. With no next cursor in this reply, the
      // third read reuses CUR and receives the error that ends the feed.
      return FakeReply::json(200, R"({"data":[{"id":"c2"},{"id":"c3","message":"three"}]})");
    }
    return FakeReply::json(400, R"({"error":{"code":190}})");
  });
  // The feed runs to its end before anyone receives, so the queue must have room for all four
  // events; a full one would leave the feed waiting forever.
  auto [tx, rx] = async::bounded_queue<core::Event>(16);
  // Short waits keep the test quick, while the 60 s live check keeps that request from
  // interfering.
  FeedTiming fast{std::chrono::milliseconds(10), std::chrono::milliseconds(10), std::chrono::milliseconds(60'000),
                  std::chrono::milliseconds(900'000)};
  // The sender is moved into the feed and goes away with it, which lets the receiving loop below
  // come to an end.
  runner_.run(run_facebook_comment_feed(graph(), std::move(tx), fast));
  std::vector<core::Event> got;
  // The lambda is a coroutine that uses its captures while it runs, so it is kept in a named
  // variable that outlives the task.
  auto drain = [&]() -> async::Task<void> {
    while (auto e = co_await rx.recv()) got.push_back(std::move(*e));
  };
  runner_.run(drain());
  // Three comments and then the sign-in notice, which must come last.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].source_id, "c1");
  EXPECT_EQ(std::get<core::kind::ChatMessage>(got[0].kind).actor.roles, core::role::BROADCASTER);
  EXPECT_EQ(got[1].occurred_at, *parse_created_time("2024-01-15T10:20:30+0000"));
  EXPECT_EQ(got[2].source_id, "c3");
  EXPECT_TRUE(std::holds_alternative<core::kind::Connector>(got[3].kind));
}

}  // namespace
}  // namespace corvalith::facebook
