/*
 * Runs send_helix_request against a fake Twitch server and checks what is sent, how failed answers
 * are worded, when tokens are renewed and how rate limits are waited out. A test registers
 * handlers by method and path, takes a Helix from the fake, runs the call to its end, then looks
 * at the result, the server's request counts and the saved tokens. The last test needs no server:
 * it passes a response and a fixed clock straight to twitch_error_from_response.
 */
#include "twitch/helix.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "base/testing/run_task.hpp"
#include "base/time.hpp"
#include "twitch/testing/fake_twitch.hpp"

namespace corvalith::twitch {
namespace {

using testing::FakeReply;
using testing::FakeRequest;
using testing::FakeTwitch;

// GoogleTest builds a new fixture for each test, so routes, request counts and saved tokens don't
// carry over from one test to the next.
class HelixTest : public ::testing::Test {
 protected:
  HelixResult get(const Helix& helix, const std::string& path = "/users") {
    return runner_.run(send_helix_request(helix, "GET", path, {}, std::nullopt));
  }
  FakeTwitch twitch_;
  base::testing::TaskRunner runner_;
};

TEST_F(HelixTest, SendsTheClientIdAndTokenAndReadsTheAnswer) {
  twitch_.on("GET /helix/users", [](const FakeRequest& r) {
    EXPECT_EQ(r.header("Client-Id"), "client-id");
    EXPECT_EQ(r.header("Authorization"), "Bearer access-1");
    // A space is sent as "+", and a repeated parameter stays repeated and in its order.
    EXPECT_EQ(r.query(), "id=a+b&id=2");
    return FakeReply::json(200, R"({"data":[{"id":"1"}]})");
  });
  twitch_.on("DELETE /helix/moderation/chat", [](const FakeRequest&) { return FakeReply::empty(204); });
  const Helix helix = twitch_.helix();
  auto users = runner_.run(send_helix_request(helix, "GET", "/users", {{"id", "a b"}, {"id", "2"}}, std::nullopt));
  ASSERT_TRUE(users);
  EXPECT_EQ((*users)["data"][0]["id"], "1");
  auto deleted = runner_.run(send_helix_request(helix, "DELETE", "/moderation/chat", {}, std::nullopt));
  ASSERT_TRUE(deleted);
  // A 204 has no body to parse, so its success is a JSON null.
  EXPECT_TRUE(deleted->is_null());
  const std::string shown = fmt(helix);
  // The printed form of a Helix may show the client id, but neither the access token nor the
  // refresh token.
  EXPECT_NE(shown.find("client-id"), std::string::npos);
  EXPECT_EQ(shown.find("access-1"), std::string::npos);
  EXPECT_EQ(shown.find("refresh-1"), std::string::npos);
}

TEST_F(HelixTest, FailedAnswersBecomeTheirErrors) {
  struct Case {
    int status;
    std::string body;
    std::string text;
  };
  // A 403 is read by its message: one about permission or authorization, in either letter case,
  // becomes a missing permission, and another is a plain refusal. Without a usable text message
  // the status number stands in, as for the HTML body and the numeric message. The last case has
  // an empty body on a 200, which counts as Twitch being unreachable.
  const Case cases[] = {
      {403, R"({"message":"The user is banned"})", "Twitch refused: The user is banned"},
      {403, R"({"message":"Missing proper authorization"})", "Twitch is missing permission: Missing proper authorization"},
      {403, R"({"message":"no PERMISSION here"})", "Twitch is missing permission: no PERMISSION here"},
      {401, R"({"message":"Missing scope: moderator:read:chatters"})",
       "Twitch is missing permission: Missing scope: moderator:read:chatters"},
      {500, "<html>oops</html>", "Twitch refused: status 500"},
      {404, R"({"message":7})", "Twitch refused: status 404"},
      {200, "", ""},  // a body that isn't JSON: the reader's own text
  };
  const Helix helix = twitch_.helix();
  for (const auto& c : cases) {
    // Each round registers the same route again and relies on the newest handler being the one
    // that answers. The handler refers to `c`, so the request has to finish within the round.
    twitch_.on("GET /helix/x", [&](const FakeRequest&) { return FakeReply::json(c.status, c.body); });
    auto answer = get(helix, "/x");
    ASSERT_FALSE(answer) << c.status << c.body;
    if (c.text.empty()) {
      EXPECT_TRUE(std::holds_alternative<TwitchError::Unreachable>(answer.error()));
    } else {
      EXPECT_EQ(to_text(answer.error()), c.text);
    }
  }
  // A missing scope on 401 renews nothing.
  EXPECT_EQ(twitch_.server().count("/oauth2/token"), 0u);
}

TEST_F(HelixTest, ARefusedTokenIsRenewedOnceAndSaved) {
  std::atomic<int> calls{0};
  twitch_.on("GET /helix/users", [&](const FakeRequest& r) {
    ++calls;
    // Only the old token is refused, so a call can succeed only by being sent again with the
    // renewed one.
    if (r.header("Authorization") == "Bearer access-1") return FakeReply::json(401, R"({"message":"Invalid OAuth token"})");
    return FakeReply::json(200, R"({"data":[]})");
  });
  twitch_.on("POST /oauth2/token", [](const FakeRequest& r) {
    EXPECT_EQ(r.body, "client_id=client-id&grant_type=refresh_token&refresh_token=refresh-1");
    // The renewal identifies itself through its form body; the refused token must not be sent
    // along.
    EXPECT_FALSE(r.header("Authorization"));
    return FakeTwitch::token_answer("access-2");
  });
  const Helix helix = twitch_.helix();
  // Two calls refused with the same token at once: one renewal between them.
  std::vector<async::Task<HelixResult>> calls_together;
  for (int i = 0; i < 4; ++i) calls_together.push_back(send_helix_request(helix, "GET", "/users", {}, std::nullopt));
  // All four calls start out with access-1, yet each must succeed while the counts below allow a
  // single renewal and a single save.
  for (const auto& r : runner_.run_together(std::move(calls_together))) EXPECT_TRUE(r);
  EXPECT_EQ(twitch_.server().count("/oauth2/token"), 1u);
  ASSERT_EQ(twitch_.saved().size(), 1u);
  EXPECT_EQ(twitch_.saved()[0].access_token, "access-2");
  EXPECT_EQ(twitch_.saved()[0].scopes, std::vector<std::string>{"chat:read"});
}

TEST_F(HelixTest, AFreshTokenRefusedAgainIsAPassingProblemTwiceThenASignOut) {
  twitch_.on("GET /helix/users", [](const FakeRequest&) { return FakeReply::json(401, R"({"message":"Invalid OAuth token"})"); });
  int n = 0;
  // Each renewal hands out a different token, fresh-1, fresh-2 and so on, and the handler above
  // refuses them all.
  twitch_.on("POST /oauth2/token", [&](const FakeRequest&) { return FakeTwitch::token_answer("fresh-" + std::to_string(++n)); });
  const Helix helix = twitch_.helix();
  const std::string passing = "couldn't reach Twitch: Twitch didn't accept a fresh sign-in yet";
  // The refusals are counted across calls on the same Helix: the first two read as passing
  // trouble, and the third asks for a new sign-in.
  EXPECT_EQ(to_text(get(helix).error()), passing);
  EXPECT_EQ(to_text(get(helix).error()), passing);
  EXPECT_EQ(to_text(get(helix).error()), "Twitch needs you to sign in again");
  // One success starts the count again.
  twitch_.on("GET /helix/ok", [](const FakeRequest&) { return FakeReply::json(200, "{}"); });
  EXPECT_TRUE(get(helix, "/ok"));
  // Without the reset by the successful call, this fourth refusal would ask for a sign-in again.
  EXPECT_EQ(to_text(get(helix).error()), passing);
}

TEST_F(HelixTest, ARenewalThatTwitchRefusesEndsTheCall) {
  twitch_.on("GET /helix/users", [](const FakeRequest&) { return FakeReply::json(401, R"({"message":"Invalid OAuth token"})"); });
  struct Case {
    int status;
    std::string body;
    std::string text;
  };
  // A 400 or 401 whose body is a JSON object means that the sign-in is over. A body that is a list
  // or no JSON at all says nothing about the sign-in, so it counts as a passing failure, and a 429
  // stays a rate limit.
  const Case cases[] = {
      {400, "{}", "Twitch needs you to sign in again"},
      {401, R"({"status":401,"message":"invalid refresh token"})", "Twitch needs you to sign in again"},
      {400, "[]", "couldn't reach Twitch: the sign-in server sent an unexpected answer"},
      {400, "<html></html>", "couldn't reach Twitch: the sign-in server sent an unexpected answer"},
      {429, "", "Twitch asked us to slow down"},
  };
  for (const auto& c : cases) {
    twitch_.on("POST /oauth2/token", [&](const FakeRequest&) { return FakeReply::json(c.status, c.body); });
    // A new Helix for each case, because a refused sign-in is remembered, as the next test shows,
    // and would decide the cases after it.
    const Helix helix = twitch_.helix();
    EXPECT_EQ(to_text(get(helix).error()), c.text) << c.body;
  }
  EXPECT_TRUE(twitch_.saved().empty());
}

TEST_F(HelixTest, ASignInTwitchNoLongerTakesIsNotRenewedAgain) {
  twitch_.on("GET /helix/users", [](const FakeRequest&) { return FakeReply::json(401, R"({"message":"Invalid OAuth token"})"); });
  twitch_.on("POST /oauth2/token", [](const FakeRequest&) { return FakeReply::json(400, R"({"message":"Invalid refresh token"})"); });
  const Helix helix = twitch_.helix();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(to_text(get(helix).error()), "Twitch needs you to sign in again");
  // Three calls but one renewal: after the first refusal, the later calls fail without asking the
  // sign-in server.
  EXPECT_EQ(twitch_.server().count("/oauth2/token"), 1u);
}

TEST_F(HelixTest, TokensCloseToTheirEndAreRenewedBeforeUse) {
  twitch_.on("GET /helix/users", [](const FakeRequest& r) {
    // Echoes the Authorization header in the answer, so that the test can see which token the call
    // was sent with.
    return FakeReply::json(200, R"({"token":")" + r.header("Authorization").value_or("") + R"("})");
  });
  twitch_.on("POST /oauth2/token", [](const FakeRequest&) { return FakeTwitch::token_answer("renewed", 30); });
  // These two sit on either side of the limit: a token with 301 s left is used as it is, while one
  // with exactly 300 s left is renewed first.
  auto fresh = new_helix(twitch_.auth({}, 301'000));
  EXPECT_EQ((*get(fresh))["token"], "Bearer access-1");
  auto due = new_helix(twitch_.auth({}, 300'000));
  EXPECT_EQ((*get(due))["token"], "Bearer renewed");
  // An expires_in of 30 s counts as 600 s.
  const auto saved = twitch_.saved().at(0);
  // The 5 s of slack cover the time that passes between the renewal and this check.
  EXPECT_NEAR(static_cast<double>(saved.expires_at - base::now_unix_ms()), 600'000.0, 5'000.0);
}

TEST_F(HelixTest, RateLimitsArePausedWhenShortAndReturnedWhenLong) {
  std::atomic<int> calls{0};
  twitch_.on("GET /helix/short", [&](const FakeRequest&) {
    if (++calls == 1) {
      // The reset lies 5 s in the past, so the computed wait would be negative; the call must
      // still pause before its second try.
      return FakeReply::json(429, "{}").with_header("Ratelimit-Reset", std::to_string(base::now_unix_ms() / 1000 - 5));
    }
    return FakeReply::json(200, "{}");
  });
  twitch_.on("GET /helix/long", [](const FakeRequest&) {
    return FakeReply::json(429, "{}").with_header("Ratelimit-Reset", std::to_string(base::now_unix_ms() / 1000 + 7));
  });
  const Helix helix = twitch_.helix();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(get(helix, "/short"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(950));  // the 1 s floor, never at once
  EXPECT_EQ(calls.load(), 2);
  auto slow = get(helix, "/long");
  ASSERT_FALSE(slow);
  const auto* limited = std::get_if<TwitchError::RateLimited>(&slow.error());
  ASSERT_NE(limited, nullptr);
  // The reset was 7 s ahead in whole seconds, so up to a second is lost to rounding and the check
  // stays well below 7,000 ms.
  EXPECT_GT(limited->wait, std::chrono::milliseconds(5000));
  EXPECT_EQ(twitch_.server().count("/helix/long"), 1u);  // not retried at once
  EXPECT_EQ(core::connector_error_text(connector_error_from_twitch(slow.error())).rfind("Twitch asked us to slow down; try again in ", 0),
            0u);
}

TEST(TwitchErrorFromResponse, ReadsTheResetOnlyWhenItIsAWholeNumber) {
  // The clock is 1,000,000,000 in seconds, so a reset of 1000000003 gives 3,000 ms. A reset at or
  // 1 s after that clock gives the 1,000 ms floor, and a missing or unreadable one gives 2,000 ms.
  const std::int64_t now = 1'000'000'000'000;
  struct Case {
    std::optional<std::string> reset;
    std::int64_t wait_ms;
  };
  const Case cases[] = {
      {std::nullopt, 2000},         {"+1000000003", 3000},      {"1e9", 2000},
      {"", 2000},                   {"-", 2000},                {"1000000000", 1000},
      {"1000000001", 1000},         {"10000000\xC3\xA9", 2000}, {"1000000003", 3000},
  };
  for (const auto& c : cases) {
    connector::http::Response r{429, {}, ""};
    if (c.reset) r.headers.emplace_back("ratelimit-reset", *c.reset);
    auto e = twitch_error_from_response(r, now);
    EXPECT_EQ(std::get<TwitchError::RateLimited>(e).wait.count(), c.wait_ms) << c.reset.value_or("(none)");
  }
}

}  // namespace
}  // namespace corvalith::twitch
