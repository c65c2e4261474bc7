// Signing in to Twitch from the Connect button against a fake Twitch over TLS:
// the device code shown, then the poll task on a manual clock through to the
// saved tokens, the account row, the running connector and its one notice.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/json/json.hpp"
#include "engine/accounts/connect_platform_account.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/jobs/audience/account_jobs.hpp"
#include "engine/bus/next_notice.hpp"
#include "engine/testing/manual_clock.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "twitch/testing/fake_twitch.hpp"

namespace corvalith::engine {
namespace {

using connector::testing::FakeReply;
using connector::testing::FakeRequest;

// Where the manual clock starts, in Unix milliseconds. Expected times are written as offsets from
// it.
constexpr std::int64_t kStart = 1'700'000'000'000;

// An engine pointed at the fake Twitch and driven by a clock that moves only when the test says
// so. The default answers describe a sign-in that works: a device code, a valid token for user
// 100, and a user lookup that finds a name and a picture. A test replaces the answers it is about,
// and sets the token endpoint's answers itself with `token_answers`.
class TwitchSignIn : public testing::EngineTest {
 protected:
  void SetUp() override {
    // The clock and the environment are set before the base `SetUp`, so that the engine starts
    // with them.
    clock_ = manual_;
    const auto e = fake_.endpoints();
    env_.twitch_client_id = "client-id";
    env_.twitch = {e.oauth_base, e.helix_base, e.eventsub_url, e.ingest_base};
    // The fake answers over TLS under its own authority, which the engine's clients have to be
    // told about to accept the connection.
    env_.ca_bundle = fake_.authority().bundle();
    EngineTest::SetUp();
    fake_.on("POST /oauth2/device", [](const FakeRequest&) {
      return FakeReply::json(200, R"({"device_code":"dev-1","user_code":"ABCD-EFGH","interval":1,)"
                                  R"("expires_in":1800,"verification_uri":"https://www.twitch.tv/activate"})");
    });
    fake_.on("GET /oauth2/validate", [](const FakeRequest& r) {
      // Only the access token that `token_answers` hands out passes, so validating with another
      // string, or without the "OAuth" scheme, gets a 401.
      if (r.header("Authorization") != "OAuth access-new") return FakeReply::json(401, R"({"message":"invalid"})");
      return FakeReply::json(200, R"({"client_id":"client-id","login":"streamer","user_id":"100","scopes":["bits:read"]})");
    });
    fake_.on("GET /helix/users", [](const FakeRequest&) {
      return FakeReply::json(200, R"({"data":[{"id":"100","login":"streamer","display_name":"Streamer",)"
                                  R"("profile_image_url":"https://img/p.png","broadcaster_type":""}]})");
    });
  }

  // The token endpoint answers `first` for the first `pending` requests, then tokens.
  void token_answers(int pending, FakeReply first) {
    // `fetch_add` gives the count before this request. With `pending` 1, the first request gets
    // `first` and the second gets tokens; with 0, `first` is never sent. Setting new answers
    // doesn't reset the count.
    fake_.on("POST /oauth2/token", [this, pending, first](const FakeRequest&) {
      return token_requests_.fetch_add(1) < pending ? first : twitch::testing::FakeTwitch::token_answer("access-new", 3600);
    });
  }

  SignInStart connect(core::Platform p = core::Platform::Twitch) {
    auto started = async_result(connect_platform_account(engine_, p));
    EXPECT_TRUE(started) << (started ? "" : to_text(started.error()));
    // After a failed start the test goes on with an empty result, and the expectation above has
    // already recorded the error.
    return started ? *started : SignInStart{};
  }
  EngineResult<SignInStart> async_result(async::Task<EngineResult<SignInStart>> t) { return run(std::move(t)); }

  // The task waits on the clock, the wait ends; with `polls`, until the task
  // has asked Twitch, so that the next wait is a new one.
  void pass_interval(std::int64_t ms = 1000, bool polls = true) {
    // The task works out its wake time from the clock when it goes to sleep, so moving the clock
    // too early would leave it waiting for time that never passes.
    ASSERT_TRUE(manual_->wait_for_sleepers(1));
    // Read before the clock moves, because the poll may arrive straight after.
    const int before = token_requests_.load();
    manual_->advance(ms);
    // Measured in real time, so a task that never polls can't hang the test for more than ten
    // seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (polls && token_requests_.load() == before && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::vector<store::ConnectedAccount> accounts() {
    auto listed = run(list_accounts_job(*engine_));
    return listed ? *listed : std::vector<store::ConnectedAccount>{};
  }
  // The dereference takes the keychain read as done; the optional that remains says whether the
  // entry exists.
  std::optional<std::string> saved_tokens() { return *engine_->secrets().get(store::kTwitchTokensEntry); }

  // The test keeps its own pointer to the clock so that it can go on moving it after the engine
  // has been given it.
  std::shared_ptr<testing::ManualClock> manual_ = std::make_shared<testing::ManualClock>(kStart);
  twitch::testing::FakeTwitch fake_;
  // Atomic because the fake's handler raises it while the test's thread watches it in
  // `pass_interval`.
  std::atomic<int> token_requests_{0};
};

TEST_F(TwitchSignIn, ApprovedAfterPendingSavesTokensAccountAndConnectorWithOneNotice) {
  token_answers(1, FakeReply::json(400, R"({"status":400,"message":"authorization_pending"})"));
  // Subscribed before the sign-in starts, so its notice can't be missed.
  auto live = engine_->bus().subscribe_live();
  const auto start = connect();
  // The code lasts 1800 s from the start, hence `kStart` plus 1,800,000 ms.
  EXPECT_EQ(json::to_text(start),
            R"({"flow":"device_code","user_code":"ABCD-EFGH","verification_url":"https://www.twitch.tv/activate",)"
            R"("expires_at":)" + std::to_string(kStart + 1'800'000) + "}");

  pass_interval();  // pending
  pass_interval();  // tokens
  auto notice = testing::next_notice(runtime_.executor(), live);
  ASSERT_TRUE(notice);
  // The whole text is compared, so a success notice may carry no `detail`.
  EXPECT_EQ(json::value_to_text(*notice), R"({"key":"account:twitch","level":"info","message":"Twitch is connected."})");

  // The device request and each poll carry their fields in order; nothing else asks for tokens.
  const auto requests = fake_.server().requests();
  std::vector<std::string> bodies;
  for (const auto& r : requests) {
    if (r.path() == "/oauth2/device" || r.path() == "/oauth2/token") bodies.push_back(r.body);
  }
  // One device request and two polls. A token renewal or an extra poll would make it four.
  ASSERT_EQ(bodies.size(), 3u);
  // The body is form-encoded: ":" is sent as %3A and the space between scopes as "+". Only the
  // first and last scopes are pinned.
  EXPECT_TRUE(bodies[0].starts_with("client_id=client-id&scopes=user%3Aread%3Achat+user%3Awrite%3Achat+"))
      << bodies[0];
  EXPECT_TRUE(bodies[0].ends_with("channel%3Amanage%3Apolls+channel%3Aread%3Astream_key")) << bodies[0];
  // The leading "&" means that another field has to come before the device code.
  EXPECT_NE(bodies[1].find("&device_code=dev-1&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code"),
            std::string::npos)
      << bodies[1];

  const auto tokens = saved_tokens();
  ASSERT_TRUE(tokens);
  // Checked from both ends, because the `expires_at` value between them isn't pinned.
  EXPECT_TRUE(tokens->starts_with(R"({"access_token":"access-new","refresh_token":"refresh-access-new","expires_at":)"))
      << *tokens;
  EXPECT_TRUE(tokens->ends_with(R"(,"scopes":["chat:read"]})")) << *tokens;

  const auto saved = accounts();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].platform, "twitch");
  EXPECT_EQ(saved[0].user_id, "100");
  EXPECT_EQ(saved[0].login, "streamer");
  EXPECT_EQ(saved[0].display_name, "Streamer");
  // These scopes come from the validation answer, while the stored tokens above keep "chat:read"
  // from the token answer; the two differ so that a mix-up would show.
  EXPECT_EQ(saved[0].scopes, std::vector<std::string>{"bits:read"});
  EXPECT_EQ(saved[0].avatar_url, "https://img/p.png");
  // Two waits of 1000 ms passed before the row was made.
  EXPECT_EQ(saved[0].connected_at, kStart + 2000);
  EXPECT_TRUE(engine_->connectors().connector_for(core::Platform::Twitch));
  // No second notice follows the success.
  EXPECT_FALSE(testing::next_notice(runtime_.executor(), live, std::chrono::seconds(1)));
}

TEST_F(TwitchSignIn, ARefusedOrDeadCodeEndsWithAWarnNoticeAndLeavesNothing) {
  struct Case {
    std::string body;
    std::string detail;
  };
  // The first two messages have sentences of their own. The third body isn't JSON, so no reason
  // can be read from it, and the fourth has a message that is passed on in brackets.
  const Case cases[] = {
      {R"({"message":"access_denied"})", "Sign-in was cancelled on Twitch."},
      {R"({"message":"expired_token"})", "The code expired. Start signing in again."},
      {R"(<html>oops</html>)", "Twitch refused the sign-in (no reason)."},
      {R"({"message":"invalid device code"})", "Twitch refused the sign-in (invalid device code)."},
  };
  for (const auto& c : cases) {
    // Without the reset the second round's request would count as number two and be given tokens.
    token_requests_ = 0;
    token_answers(1, FakeReply::json(400, c.body));
    // A new subscription each round, so the notice read below belongs to this round's code.
    auto live = engine_->bus().subscribe_live();
    connect();
    pass_interval();
    auto notice = testing::next_notice(runtime_.executor(), live);
    ASSERT_TRUE(notice) << c.body;
    EXPECT_EQ((*notice)["message"], "Twitch sign-in failed") << c.body;
    EXPECT_EQ((*notice)["level"], "warn") << c.body;
    EXPECT_EQ((*notice)["detail"], c.detail) << c.body;
  }
  // Checked once after all four rounds, so none of them may have left anything.
  EXPECT_FALSE(saved_tokens());
  EXPECT_TRUE(accounts().empty());
  EXPECT_FALSE(engine_->connectors().connector_for(core::Platform::Twitch));
}

TEST_F(TwitchSignIn, ACodeThatExpiresIsNeverPolledAndSlowDownLengthensTheWait) {
  fake_.on("POST /oauth2/device", [](const FakeRequest&) {
    // The deadline is the start itself, and the interval of 0 is raised to 1 s, so the task first
    // wakes 1000 ms too late.
    return FakeReply::json(200, R"({"device_code":"d","user_code":"U","interval":0,"expires_in":0,"verification_uri":"v"})");
  });
  // Tokens would be given at the first request, so the count of 0 below shows that nobody asked.
  token_answers(0, FakeReply{});
  auto live = engine_->bus().subscribe_live();
  const auto start = connect();
  EXPECT_EQ(std::get<sign_in_start::DeviceCode>(start).expires_at, kStart);
  // No request is expected, and waiting for one would use up the full ten seconds.
  pass_interval(1000, false);
  auto notice = testing::next_notice(runtime_.executor(), live);
  ASSERT_TRUE(notice);
  EXPECT_EQ(json::value_to_text(*notice),
            R"({"key":"account:twitch","level":"warn","message":"The Twitch sign-in code expired. Press Connect again."})");
  EXPECT_EQ(token_requests_.load(), 0);

  // interval 1 and one slow_down: the second request comes 6 s after the first.
  fake_.on("POST /oauth2/device", [](const FakeRequest&) {
    return FakeReply::json(200, R"({"device_code":"d","user_code":"U","interval":1,"expires_in":600,"verification_uri":"v"})");
  });
  // No request has been counted so far, so the first poll gets the slow-down and the second gets
  // tokens.
  token_answers(1, FakeReply::json(400, R"({"message":"slow_down"})"));
  connect();
  pass_interval(1000);
  // The helper first waits until the task sleeps again, so the slow-down has been taken in. The
  // wait is now 1 + 5 = 6 s, and 5 s must not end it.
  pass_interval(5000, false);
  EXPECT_EQ(token_requests_.load(), 1);  // still waiting
  // The sixth second ends the wait. The clock is moved directly, as the task is still in the same
  // sleep.
  manual_->advance(1000);
  notice = testing::next_notice(runtime_.executor(), live);
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)["message"], "Twitch is connected.");
  EXPECT_EQ(token_requests_.load(), 2);
}

TEST_F(TwitchSignIn, AFailedUserLookupStillConnectsNamedByTheLogin) {
  // Replaces the fixture's lookup answer; validation still works and supplies the login.
  fake_.on("GET /helix/users", [](const FakeRequest&) { return FakeReply::json(500, R"({"message":"down"})"); });
  token_answers(0, FakeReply{});
  auto live = engine_->bus().subscribe_live();
  connect();
  pass_interval();
  auto notice = testing::next_notice(runtime_.executor(), live);
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)["message"], "Twitch is connected.");
  const auto saved = accounts();
  ASSERT_EQ(saved.size(), 1u);
  // The login from validation, in lower case, and not the "Streamer" that the fixture's lookup
  // would have given.
  EXPECT_EQ(saved[0].display_name, "streamer");
  EXPECT_EQ(saved[0].avatar_url, std::nullopt);
}

TEST_F(TwitchSignIn, AValidationRefusedAfterTheTokensFinishesNothing) {
  // Twitch hands out tokens but then refuses them, so the failure falls in the finishing steps and
  // not in the poll.
  fake_.on("GET /oauth2/validate", [](const FakeRequest&) { return FakeReply::json(401, R"({"message":"invalid"})"); });
  token_answers(0, FakeReply{});
  auto live = engine_->bus().subscribe_live();
  connect();
  pass_interval();
  auto notice = testing::next_notice(runtime_.executor(), live);
  ASSERT_TRUE(notice);
  // The level is "error" here, where a refused or expired code gives "warn".
  EXPECT_EQ(json::value_to_text(*notice), R"({"detail":"Twitch needs you to sign in again","key":"account:twitch",)"
                                          R"("level":"error","message":"Twitch sign-in didn't finish"})");
  // Validation runs before the keychain write and the row, so neither may exist.
  EXPECT_FALSE(saved_tokens());
  EXPECT_TRUE(accounts().empty());
}

TEST_F(TwitchSignIn, TheStartRefusesWithoutAnAppOnAFailedDeviceRequestAndForPlatformsWithoutASignIn) {
  fake_.on("POST /oauth2/device", [](const FakeRequest&) {
    // The answer has status 200 but no `user_code`, and without one there is nothing to show the
    // user.
    return FakeReply::json(200, R"({"device_code":"d","interval":5,"expires_in":600,"verification_uri":"v"})");
  });
  auto missing = async_result(connect_platform_account(engine_, core::Platform::Twitch));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(to_text(missing.error()).starts_with("couldn't reach Twitch: missing field `user_code`")) << to_text(missing.error());

  // These two have no sign-in at all, which makes the request itself invalid.
  for (auto p : {core::Platform::Tips, core::Platform::Corvalith}) {
    auto refused = async_result(connect_platform_account(engine_, p));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is<EngineError::Invalid>());
    EXPECT_EQ(to_text(refused.error()), "That isn't a platform you can sign in to.");
  }
  // These two do have a sign-in, but it needs a relay, so the refusal is about the build and not
  // the choice of platform.
  for (auto p : {core::Platform::Kick, core::Platform::Facebook}) {
    auto refused = async_result(connect_platform_account(engine_, p));
    ASSERT_FALSE(refused);
    EXPECT_EQ(to_text(refused.error()),
              "This build of Corvalith has no relay set up, so Kick, Facebook and tips can't work.");
  }
  // The one request is the Twitch start at the top; the four refusals after it sent the fake
  // nothing.
  EXPECT_EQ(fake_.server().requests().size(), 1u);
}

// Unlike `TwitchSignIn`, this fixture sets no client id and no fake endpoints.
class TwitchSignInWithoutApp : public testing::EngineTest {};

TEST_F(TwitchSignInWithoutApp, AsksNothingOfTwitch) {
  auto refused = run(connect_platform_account(engine_, core::Platform::Twitch));
  ASSERT_FALSE(refused);
  // Unavailable and not Invalid: Twitch is a platform to sign in to, only not with this build's
  // setup.
  EXPECT_TRUE(refused.error().is<EngineError::Unavailable>());
  EXPECT_EQ(to_text(refused.error()), "This build of Corvalith has no Twitch app set up, so it can't sign in to Twitch.");
  // YouTube is refused in the same way, with a sentence that names its own app.
  auto youtube = run(connect_platform_account(engine_, core::Platform::Youtube));
  ASSERT_FALSE(youtube);
  EXPECT_EQ(to_text(youtube.error()), "This build of Corvalith has no YouTube app set up, so it can't sign in to YouTube.");
}

}  // namespace
}  // namespace corvalith::engine
