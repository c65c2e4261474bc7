/*
 * Runs the device-code calls through a real HTTP client against a scripted FakeTwitch. The
 * fixture's poll sets the reply of the token route and returns what poll_device_token made of it;
 * the validation test scripts its own route. The cases cover token lifetimes, refusal texts and
 * the token check.
 */
#include "twitch/device_sign_in.hpp"

#include <gtest/gtest.h>

#include "base/testing/run_task.hpp"
#include "base/time.hpp"
#include "twitch/testing/fake_twitch.hpp"

namespace corvalith::twitch {
namespace {

using testing::FakeReply;
using testing::FakeRequest;
using testing::FakeTwitch;

// client_ is built from twitch_'s options, so twitch_ must stay declared before it. Calling poll
// again in one test relies on the newest reply being served.
class DeviceSignIn : public ::testing::Test {
 protected:
  DevicePoll poll(FakeReply answer) {
    twitch_.on("POST /oauth2/token", [answer](const FakeRequest&) { return answer; });
    return runner_.run(poll_device_token(client_, twitch_.endpoints(), "client-id", "dev"));
  }
  FakeTwitch twitch_;
  connector::http::Client client_{twitch_.http_options()};
  base::testing::TaskRunner runner_;
};

TEST_F(DeviceSignIn, TokenAnswersBoundTheirLifetimeAndNeedARefreshToken) {
  struct Case {
    std::string body;
    std::int64_t lifetime_s;  // 0: not read
  };
  // 100 and -5 rise to the 600 s floor, 1,000,000,000 drops to 365 days and 3600 passes unchanged.
  // The last body lacks refresh_token.
  const Case cases[] = {
      {R"({"access_token":"a","refresh_token":"r","expires_in":100})", 600},
      {R"({"access_token":"a","refresh_token":"r","expires_in":-5,"scope":["bits:read"]})", 600},
      {R"({"access_token":"a","refresh_token":"r","expires_in":1000000000})", 31'536'000},
      {R"({"access_token":"a","refresh_token":"r","expires_in":3600})", 3600},
      {R"({"access_token":"a","expires_in":3600})", 0},
  };
  for (const auto& c : cases) {
    // The code reads the clock somewhere between these two readings, so expires_at can only be
    // checked against a range.
    const auto before = base::now_unix_ms();
    auto got = poll(FakeReply::json(200, c.body));
    const auto after = base::now_unix_ms();
    if (c.lifetime_s == 0) {
      ASSERT_TRUE(std::holds_alternative<TwitchError>(got)) << c.body;
      EXPECT_TRUE(to_text(std::get<TwitchError>(got)).starts_with("couldn't reach Twitch: ")) << c.body;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<device_poll::Done>(got)) << c.body;
    const auto& tokens = std::get<device_poll::Done>(got).tokens;
    EXPECT_GE(tokens.expires_at, before + c.lifetime_s * 1000) << c.body;
    EXPECT_LE(tokens.expires_at, after + c.lifetime_s * 1000) << c.body;
  }
}

TEST_F(DeviceSignIn, TheRefusalsMessageDecidesWhateverTheStatus) {
  // The statuses vary on purpose: 401 still means Pending, an array body still yields its text,
  // and 500 without a message is a refusal.
  EXPECT_TRUE(std::holds_alternative<device_poll::Pending>(poll(FakeReply::json(401, R"({"message":"authorization_pending"})"))));
  EXPECT_TRUE(std::holds_alternative<device_poll::SlowDown>(poll(FakeReply::json(400, R"(["slow_down"])"))));
  auto other = poll(FakeReply::json(500, R"({"status":500})"));
  ASSERT_TRUE(std::holds_alternative<TwitchError>(other));
  EXPECT_EQ(to_text(std::get<TwitchError>(other)), "Twitch refused the sign-in (no reason).");
}

TEST_F(DeviceSignIn, TheValidationSendsOnlyTheTokenAndNeedsTheUser) {
  // The 200 answer needs exactly "OAuth tok", so reaching the missing user_id error also proves
  // that the header was right.
  twitch_.on("GET /oauth2/validate", [](const FakeRequest& r) {
    if (r.header("Authorization") != "OAuth tok") return FakeReply::json(401, "{}");
    return FakeReply::json(200, R"({"login":"ann","scopes":["bits:read"]})");
  });
  auto missing = runner_.run(validate_token(client_, twitch_.endpoints(), "tok"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(to_text(missing.error()).starts_with("couldn't reach Twitch: missing field `user_id`")) << to_text(missing.error());
  auto refused = runner_.run(validate_token(client_, twitch_.endpoints(), "other"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()), "Twitch needs you to sign in again");
  // This is the request made with "other", the last one sent.
  const auto sent = twitch_.server().requests().back();
  EXPECT_TRUE(sent.body.empty());
}

}  // namespace
}  // namespace corvalith::twitch
