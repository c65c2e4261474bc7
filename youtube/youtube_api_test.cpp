/*
 * Checks the error helpers as plain functions and the Api client against a fake server that plays
 * both the token endpoint and the Data API. The fixture picks a reply handler by path, counts
 * token requests and records saved tokens; runner_ runs the client's coroutines to their end. Many
 * tests assert request counts as well as results, because caching, a shared refresh and the
 * signed-out state show in what is not sent.
 */
#include "youtube/youtube_api.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "base/time.hpp"
#include "connector/testing/fake_platform.hpp"

namespace corvalith::youtube {
namespace {

using connector::testing::FakePlatform;
using connector::testing::FakeReply;
using connector::testing::FakeRequest;
using connector::testing::TestAuthority;

connector::http::Response answer(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
  return {status, std::move(headers), std::move(body)};
}
// Both texts are inserted without escaping, so they mustn't contain quotes or backslashes.
std::string error_body(std::string_view reason, std::string_view message = "nope") {
  return R"({"error":{"message":")" + std::string(message) + R"(","errors":[{"reason":")" + std::string(reason) + R"("}]}})";
}

TEST(YoutubeErrorTest, ErrorAnswersAreReadIntoTheUsersTexts) {
  struct Case {
    connector::http::Response answer;
    std::string text;
  };
  const std::string slow = "YouTube asked Corvalith to slow down for a moment";
  const std::string quota = "YouTube's daily chat limit is used up; it resets after midnight Pacific time";
  // The reason decides before the status does: dailyLimitExceeded gives the quota text even with a
  // 400, while a 403 can mean quota, slow down or a plain refusal. Bodies without a readable
  // message fall back to the status number.
  const std::vector<Case> cases = {
      {answer(401, error_body("authError")), "YouTube needs you to sign in again"},
      {answer(403, error_body("quotaExceeded")), quota},
      {answer(400, error_body("dailyLimitExceeded")), quota},
      {answer(403, error_body("userRateLimitExceeded")), slow},
      {answer(403, error_body("forbidden", "The channel is not allowed to stream")),
       "YouTube refused: The channel is not allowed to stream"},
      {answer(403, error_body("QuotaExceeded")), "YouTube refused: nope"},  // reasons compare exactly
      {answer(500, ""), "YouTube refused: status 500"},
      {answer(502, "<html>bad gateway</html>"), "YouTube refused: status 502"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_text(youtube_error_from_response(c.answer)), c.text) << c.answer.body;
}

TEST(YoutubeErrorTest, RetryAfterIsBoundedAndOnlyReadAsSeconds) {
  struct Case {
    std::optional<std::string> retry_after;
    std::chrono::seconds wait;
  };
  // Readable seconds are held to 1 to 60, so 0 becomes 1 and 3600 becomes 60. A missing header, a
  // date or a negative number gives the 5 s default; -3 would give 1 if it were merely clamped.
  const std::vector<Case> cases = {{std::nullopt, std::chrono::seconds(5)},
                                   {"0", std::chrono::seconds(1)},
                                   {"12", std::chrono::seconds(12)},
                                   {"+7", std::chrono::seconds(7)},
                                   {"3600", std::chrono::seconds(60)},
                                   {"-3", std::chrono::seconds(5)},
                                   {"Wed, 21 Oct 2026 07:28:00 GMT", std::chrono::seconds(5)}};
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (c.retry_after) headers.emplace_back("Retry-After", *c.retry_after);
    // The empty body shows that status 429 alone is enough for SlowDown.
    const auto e = youtube_error_from_response(answer(429, "", headers));
    ASSERT_TRUE(std::holds_alternative<YoutubeError::SlowDown>(e)) << c.retry_after.value_or("(none)");
    EXPECT_EQ(std::get<YoutubeError::SlowDown>(e).wait, c.wait) << c.retry_after.value_or("(none)");
  }
}

TEST(YoutubeErrorTest, SecretsAreRemovedFromTexts) {
  // The name stays and only the value goes. A value runs up to "&", a space, a quote or a closing
  // bracket, while slashes belong to it. An empty value at the end of the text still gets the
  // dots.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://x/?key=abc&part=id", "https://x/?key=...&part=id"},
      {"sent refresh_token=1//secret then", "sent refresh_token=... then"},
      {"the upload_id=u-1\" failed", "the upload_id=...\" failed"},
      {"ends with key=", "ends with key=..."},
      {"(access_token=zz)", "(access_token=...)"},
      {"nothing to hide", "nothing to hide"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redact_secrets(in), out);
}

// In winter Pacific time is UTC-8, so 00:00 UTC on January 1 is 16:00 local and 8 h remain; in
// July it is 17:00 and 7 h remain. On March 9, 08:00 UTC is exactly local midnight: the wait goes
// to the next midnight, not zero, and that day has only 23 hours.
TEST(YoutubeErrorTest, TheQuotaResetsAtPacificMidnightAcrossDaylightChanges) {
  using std::chrono::hours;
  // Unix ms of the UTC instants.
  const std::vector<std::pair<std::int64_t, std::chrono::milliseconds>> cases = {
      {1'735'689'600'000, hours(8)},   // 2025-01-01 00:00
      {1'751'328'000'000, hours(7)},   // 2025-07-01 00:00
      {1'741'507'200'000, hours(23)},  // 2025-03-09 08:00, the spring change day
      {1'762'070'400'000, hours(24)},  // 2025-11-02 08:00
      {1'762'066'800'000, hours(1)},   // 2025-11-02 07:00, 00:00 daylight time
  };
  for (const auto& [now, wait] : cases) EXPECT_EQ(until_pacific_midnight(now, 0), wait) << now;
  // The extra seconds lengthen the wait itself, here to 28'842 s.
  EXPECT_EQ(until_pacific_midnight(1'735'689'600'000, 42), hours(8) + std::chrono::seconds(42));
}

TEST(YoutubeErrorTest, ConnectorErrorsKeepTheirKind) {
  // A free-text Message also ends up as SignInNeeded on the connector side.
  const auto sign_in = connector_error_from_youtube(YoutubeError::Message{"Google didn't grant offline access."});
  EXPECT_TRUE(std::holds_alternative<core::ConnectorError::SignInNeeded>(sign_in));
  const auto limited = connector_error_from_youtube(YoutubeError::QuotaUsedUp{});
  ASSERT_TRUE(std::holds_alternative<core::ConnectorError::RateLimited>(limited));
  // The wait depends on the time of day the test runs, so no exact number can be expected.
  EXPECT_GT(std::get<core::ConnectorError::RateLimited>(limited).seconds, 0u);
}

// A fake Google: the token endpoint at /token, the Data API under /youtube/v3.
class YoutubeApiTest : public ::testing::Test {
 protected:
  // The callback captures `this` and may run while a test swaps handlers, so what it shares with
  // the tests is guarded by mutex_.
  YoutubeApiTest()
      : fake_(&ca_, [this](const FakeRequest& r) {
          // The handler is copied under the lock and called after it is released, so a slow reply
          // doesn't block on_api or on_token and a swap can't destroy a running handler.
          std::function<FakeReply(const FakeRequest&)> a;
          {
            std::lock_guard lock(mutex_);
            if (r.path() == "/token") {
              // Counted even when no token handler is set, because api_calls subtracts this number
              // from all requests.
              ++token_calls_;
              a = token_;
            } else {
              a = api_;
            }
          }
          // Without a handler the reply is a 404, so an unexpected request shows up as an error.
          return a ? a(r) : FakeReply::json(404, "{}");
        }) {}
  // Stops the server while the members its callback uses are still alive.
  ~YoutubeApiTest() override { fake_.stop(); }

  // The default hour lies well outside the five-minute refresh margin, so the first request goes
  // out with access-1. Passing 60'000 puts the token inside the margin and forces a refresh before
  // use.
  std::shared_ptr<Api> api(std::int64_t expires_in_ms = 3'600'000) {
    const std::string base = fake_.base();
    connector::http::Client http(connector::http::ClientOptions{.user_agent = "Corvalith/test", .ca_bundle = ca_.bundle()});
    return std::make_shared<Api>(
        http, YoutubeEndpoints{base + "/auth", base + "/token", base + "/youtube/v3", base},
        YoutubeApp{"client-id", "client-secret"},
        YoutubeTokens{"access-1", "refresh-1", base::now_unix_ms() + expires_in_ms},
        [this](const YoutubeTokens& t) -> std::expected<void, std::string> {
          // The sink always succeeds, so these tests don't enter the save retry path.
          std::lock_guard lock(mutex_);
          saved_.push_back(t);
          return {};
        });
  }
  void on_api(std::function<FakeReply(const FakeRequest&)> a) {
    std::lock_guard lock(mutex_);
    api_ = std::move(a);
  }
  void on_token(std::function<FakeReply(const FakeRequest&)> a) {
    std::lock_guard lock(mutex_);
    token_ = std::move(a);
  }
  std::expected<json::Value, YoutubeError> get(Api& api, std::string path) {
    return runner_.run(api.send_api_request("GET", std::move(path), {}, std::nullopt));
  }
  // Path and query are fixed, so calls with the same limit share one cache entry; only `fresh` and
  // `limit` vary what is tested.
  std::expected<json::Value, YoutubeError> list(Api& api, bool fresh = false, unsigned limit = 5) {
    return runner_.run(api.list_all_pages("/liveBroadcasts", {{"part", "id"}, {"maxResults", "50"}}, limit, fresh));
  }
  // Both counts must be reset together: forgetting the requests but not token_calls_ would make
  // this unsigned subtraction wrap around.
  std::size_t api_calls() { return fake_.requests().size() - static_cast<std::size_t>(token_calls_.load()); }

  TestAuthority ca_;
  std::mutex mutex_;
  std::function<FakeReply(const FakeRequest&)> api_;
  std::function<FakeReply(const FakeRequest&)> token_;
  std::vector<YoutubeTokens> saved_;
  std::atomic<int> token_calls_{0};
  // Declared after the authority, mutex and handlers, so they exist before the server that uses
  // them is built.
  FakePlatform fake_;
  base::testing::TaskRunner runner_;
};

TEST_F(YoutubeApiTest, ARefusedTokenIsRefreshedOnceAndTheRequestSentAgain) {
  on_token([](const FakeRequest& r) {
    EXPECT_EQ(r.body, "client_id=client-id&client_secret=client-secret&refresh_token=refresh-1&grant_type=refresh_token");
    // The client's own id and secret identify it here; the expiring access token mustn't be sent
    // along.
    EXPECT_FALSE(r.header("Authorization"));
    return FakeReply::json(200, R"({"access_token":"access-2","expires_in":100})");
  });
  on_api([](const FakeRequest& r) {
    // Only the refreshed token is accepted, so the first attempt with access-1 must fail and the
    // second succeed.
    if (r.header("Authorization") != "Bearer access-2") return FakeReply::json(401, error_body("authError"));
    return FakeReply::json(200, R"({"items":[{"id":"c1"}]})");
  });
  auto a = api();
  const auto before = base::now_unix_ms();
  auto got = get(*a, "/channels");
  ASSERT_TRUE(got) << to_text(got.error());
  EXPECT_EQ((*got)["items"][0]["id"], "c1");
  EXPECT_EQ(token_calls_.load(), 1);
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0].refresh_token, "refresh-1");  // kept when Google sends none
  EXPECT_GE(saved_[0].expires_at, before + 600'000);  // 100 s counts as the ten-minute minimum
  // With the lower bound above, this pins the expiry between two clock readings taken around the
  // call, each plus 600 s.
  EXPECT_LE(saved_[0].expires_at, base::now_unix_ms() + 600'000);

  // Refused again after the refresh: sign in again, no third attempt.
  on_api([](const FakeRequest&) { return FakeReply::json(401, error_body("authError")); });
  // This refresh succeeds, so the SignInNeeded below comes from the second 401 and not from the
  // token endpoint.
  on_token([](const FakeRequest&) { return FakeReply::json(200, R"({"access_token":"access-3","expires_in":3600})"); });
  fake_.forget_requests();
  token_calls_ = 0;
  auto refused = get(*a, "/channels");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<YoutubeError::SignInNeeded>(refused.error()));
  // One attempt with access-2 and one with access-3.
  EXPECT_EQ(api_calls(), 2u);
}

TEST_F(YoutubeApiTest, ConcurrentRefusalsMakeOneRefresh) {
  on_token([](const FakeRequest&) {
    return FakeReply::json(200, R"({"access_token":"access-2","refresh_token":"refresh-2","expires_in":3600})");
  });
  on_api([](const FakeRequest& r) {
    if (r.header("Authorization") != "Bearer access-2") return FakeReply::json(401, "{}");
    return FakeReply::json(200, "{}");
  });
  auto a = api();
  std::vector<async::Task<std::expected<json::Value, YoutubeError>>> calls;
  // The tasks are gathered first and then run together, so several can be refused with access-1.
  // The first to take the token lock refreshes; the others find access-2 there and send again
  // without asking Google.
  for (int i = 0; i < 4; ++i) calls.push_back(a->send_api_request("GET", "/channels", {}, std::nullopt));
  for (const auto& r : runner_.run_together(std::move(calls))) EXPECT_TRUE(r);
  EXPECT_EQ(token_calls_.load(), 1);
}

TEST_F(YoutubeApiTest, ARefusedRefreshSignsOutWithoutAskingGoogleAgain) {
  on_token([](const FakeRequest&) { return FakeReply::json(400, R"({"error":"invalid_grant"})"); });
  on_api([](const FakeRequest&) { return FakeReply::json(200, "{}"); });
  auto a = api(/*expires_in_ms=*/60'000);  // inside the five-minute margin: refreshed before use
  for (int i = 0; i < 3; ++i) {
    auto got = get(*a, "/channels");
    ASSERT_FALSE(got);
    EXPECT_TRUE(std::holds_alternative<YoutubeError::SignInNeeded>(got.error()));
  }
  // The first call is refused and sets signed_out_; the other two fail from that flag alone. No
  // call had a token, so nothing reached the Data API.
  EXPECT_EQ(token_calls_.load(), 1);
  EXPECT_EQ(api_calls(), 0u);
}

TEST_F(YoutubeApiTest, TokenEndpointFailuresOtherThanARefusal) {
  struct Case {
    FakeReply reply;
    std::string text;
  };
  // Neither reply counts as a refusal: the first is a 400 whose body isn't JSON, the second has a
  // status outside 400 and 401.
  const std::vector<Case> cases = {
      {FakeReply::json(400, "<html>oops</html>"), "couldn't reach YouTube: the sign-in server sent an unexpected answer"},
      {FakeReply::json(503, "{}"), "YouTube refused: status 503"},
  };
  on_api([](const FakeRequest&) { return FakeReply::json(200, "{}"); });
  for (const auto& c : cases) {
    on_token([&](const FakeRequest&) { return c.reply; });
    // A new client for each case, since the successful refresh at the end of a round leaves a
    // token good for an hour, and the next case would then never ask.
    auto a = api(60'000);
    auto got = get(*a, "/channels");
    ASSERT_FALSE(got);
    EXPECT_EQ(to_text(got.error()), c.text);
    on_token([](const FakeRequest&) { return FakeReply::json(200, R"({"access_token":"access-2","expires_in":3600})"); });
    EXPECT_TRUE(get(*a, "/channels"));  // not signed out: the next use asks again
  }
}

TEST_F(YoutubeApiTest, AnswersBodiesAndTransportFailures) {
  on_api([](const FakeRequest& r) {
    if (r.path() == "/youtube/v3/liveChat/messages") return FakeReply::empty(204);
    if (r.path() == "/youtube/v3/broken") return FakeReply::json(200, "{\"items\":[");
    // Paths without a branch of their own, here "/truncated", get this reply. A body that breaks
    // off must surface as an error, not as a shorter list.
    FakeReply cut = FakeReply::json(200, R"({"items":[{"id":"a"},{"id":"b"}]})");
    cut.cut_after = 10;
    return cut;
  });
  auto a = api();
  auto none = runner_.run(a->send_api_request("DELETE", "/liveChat/messages", {{"id", "m 1"}}, std::nullopt));
  ASSERT_TRUE(none);
  // Success without content is JSON null, distinct from an error and from an empty object.
  EXPECT_TRUE(none->is_null());
  // The space in "m 1" is form-encoded as "+".
  EXPECT_EQ(fake_.requests().back().target, "/youtube/v3/liveChat/messages?id=m+1");
  auto broken = get(*a, "/broken");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(std::holds_alternative<YoutubeError::Unreachable>(broken.error()));
  auto truncated = get(*a, "/truncated");
  ASSERT_FALSE(truncated);
  EXPECT_TRUE(std::holds_alternative<YoutubeError::Unreachable>(truncated.error()));
}

TEST_F(YoutubeApiTest, PagesAreFollowedAndCachedUntilAWriteToBroadcasts) {
  // The replies form a circle: the first page names p2, p2 names p3 and p3 names p2 again. The
  // limit of 5 would allow five requests, so stopping at three proves the repeated token is
  // noticed.
  on_api([](const FakeRequest& r) {
    if (r.method != "GET") return FakeReply::json(200, "{}");
    const auto q = r.query();
    if (q.find("pageToken=p2") != std::string::npos) return FakeReply::json(200, R"({"items":[{"id":"b"}],"nextPageToken":"p3"})");
    if (q.find("pageToken=p3") != std::string::npos) return FakeReply::json(200, R"({"items":[{"id":"c"}],"nextPageToken":"p2"})");
    return FakeReply::json(200, R"({"items":[{"id":"a"}],"nextPageToken":"p2"})");
  });
  auto a = api();
  auto all = list(*a);
  ASSERT_TRUE(all);
  EXPECT_EQ(json::value_to_text(*all), R"({"items":[{"id":"a"},{"id":"b"},{"id":"c"}]})");  // p2 again: stop
  EXPECT_EQ(api_calls(), 3u);

  EXPECT_TRUE(list(*a));  // cached
  EXPECT_EQ(api_calls(), 3u);
  EXPECT_TRUE(list(*a, /*fresh=*/true));
  // A fresh listing walks all three pages again instead of reading the cache.
  EXPECT_EQ(api_calls(), 6u);
  auto one_page = list(*a, false, 0);  // limit 0 is one page, under its own key
  ASSERT_TRUE(one_page);
  EXPECT_EQ((*one_page)["items"].size(), 1u);
  EXPECT_EQ(api_calls(), 7u);

  EXPECT_TRUE(runner_.run(a->send_api_request("PUT", "/videos", {}, json::Value::object())));
  EXPECT_TRUE(list(*a));  // a write to videos keeps the cache
  // Only the PUT adds a request; the listing after it comes from the cache.
  EXPECT_EQ(api_calls(), 8u);
  EXPECT_TRUE(runner_.run(a->send_api_request("POST", "/liveBroadcasts/bind", {}, std::nullopt)));
  EXPECT_TRUE(list(*a));  // a write to broadcasts drops it
  // 8 so far, 1 for the bind and 3 for the pages fetched again.
  EXPECT_EQ(api_calls(), 12u);
}

TEST_F(YoutubeApiTest, AFailedPageFailsTheListAndCachesNothing) {
  // Atomic because the reply handler reads it while the server is running.
  std::atomic<bool> fail{true};
  on_api([&](const FakeRequest& r) {
    // The first page succeeds and only the second fails, so there are items that could wrongly be
    // returned or cached.
    if (r.query().find("pageToken") != std::string::npos && fail) return FakeReply::json(403, error_body("quotaExceeded"));
    if (r.query().find("pageToken") != std::string::npos) return FakeReply::json(200, "[1]");  // not an object: stop
    return FakeReply::json(200, R"({"items":[{"id":"a"}],"nextPageToken":"p2"})");
  });
  auto a = api();
  auto failed = list(*a);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(std::holds_alternative<YoutubeError::QuotaUsedUp>(failed.error()));
  fail = false;
  auto got = list(*a);
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)["items"].size(), 1u);
  // Two requests for the failed listing and two for the next. Had the first page been cached, the
  // count would stay at 2.
  EXPECT_EQ(api_calls(), 4u);

  // The failed listing alone sets no pause; that takes the connector_error_noting_quota call
  // below.
  EXPECT_FALSE(a->quota_pause_left());
  const auto e = a->connector_error_noting_quota(YoutubeError::QuotaUsedUp{});
  EXPECT_TRUE(std::holds_alternative<core::ConnectorError::RateLimited>(e));
  ASSERT_TRUE(a->quota_pause_left());
  EXPECT_GT(*a->quota_pause_left(), std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace corvalith::youtube
