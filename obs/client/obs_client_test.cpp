/*
 * Checks how client failures are sorted into user-facing errors, and runs the client against a
 * FakeObs server on the local machine. The error tests and the challenge test call plain
 * functions. The others open a real connection through a TaskRunner, which runs each coroutine to
 * its result, and cover sign-in, deadlines, version checks, probing, simultaneous requests and a
 * lost server.
 */
#include "obs/client/obs_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/async/join_all.hpp"
#include "base/json/value.hpp"
#include "base/testing/run_task.hpp"
#include "obs/testing/fake_obs.hpp"

namespace corvalith::obs {
namespace {

using testing::FakeObs;
using testing::FakeReply;
using K = ClientFailure::Kind;

// The kind is the same for each text, so cases built with this differ only in their words.
ClientFailure failure_with(std::string text) { return ClientFailure{K::Send, std::move(text), {}, {}}; }

TEST(ObsErrorTest, SortsFailuresBySignInWordsFirstThenConnectionWords) {
  struct Case {
    ClientFailure failure;
    ObsError want;
  };
  // The first row shows that case doesn't matter. The second holds both a sign-in word and a
  // connection word and must come out as a sign-in problem, which pins the order of the two
  // checks.
  const std::vector<Case> cases = {
      {failure_with("the socket was CLOSED"), obs_error::Unreachable{}},
      {failure_with("Authentication failed and the socket closed"), obs_error::SignInNeeded{}},
      {failure_with("closed with 4009"), obs_error::SignInNeeded{}},
      {ClientFailure::handshake(4009), obs_error::SignInNeeded{}},
      {ClientFailure::handshake(std::nullopt), obs_error::Unreachable{}},
      {ClientFailure::of(K::NotConnected), obs_error::Unreachable{}},
      {ClientFailure::of(K::SendClosed), obs_error::Unreachable{}},
      {ClientFailure::of(K::BadAddress), obs_error::Other{"failed constructing a valid URI"}},
      {ClientFailure::api(501), obs_error::Other{"API error: OutputNotRunning"}},
      {ClientFailure::api(601), obs_error::Other{"API error: ResourceAlreadyExists"}},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_obs_error(c.failure), c.want) << c.failure.text;
}

TEST(ObsErrorTest, AMissingResourceIsNamedAndItsNameCutToEightyCharacters) {
  EXPECT_EQ(obs_request_error(ClientFailure::api(600), "scene", "Intro"),
            ObsError(obs_error::Other{"OBS has no scene called \"Intro\"."}));
  // A name of 100 letters comes back as its first 80.
  EXPECT_EQ(obs_scene_or_source_error(ClientFailure::api(600), std::string(100, 'a')),
            ObsError(obs_error::Other{"OBS has no scene or source called \"" + std::string(80, 'a') + "\"."}));
  // Each of these characters takes two bytes in UTF-8, so the name is 80 characters but 160 bytes.
  // It must come back whole, which shows that the limit counts characters and that no character is
  // split.
  std::string wide;
  for (int i = 0; i < 80; ++i) wide += "\u00e9";
  EXPECT_EQ(obs_request_error(ClientFailure::api(600), "audio source", wide),
            ObsError(obs_error::Other{"OBS has no audio source called \"" + wide + "\"."}));
  // Another status keeps the client's text.
  EXPECT_EQ(obs_request_error(ClientFailure::api(601), "scene", "Intro"),
            ObsError(obs_error::Other{"API error: ResourceAlreadyExists"}));
}

// A fixed input and result pin the order in which password, salt and challenge are joined, as well
// as the encoding between the two hashes; a change to either gives another string.
TEST(ObsClientTest, AnswersTheSignInChallengeAsTheProtocolPrescribes) {
  EXPECT_EQ(obs_auth_response("supersecretpassword", "PZVzEosHrSuh2MF9YVAzyQr6", "ztLArsvkrjiJWgAT2jaJcmRr"),
            "zZgWipvwSGrw748kHN4gNpBC1IaeiiWX3Hjkrm849Sc=");
}

// Answers the two requests obs_probe makes; for another type the reply keeps its default data.
FakeReply probe_answers(const std::string& type, const json::Value&) {
  FakeReply r;
  if (type == "GetVersion") {
    r.data["obsVersion"] = "29.0.2";
    r.data["obsWebSocketVersion"] = "5.1.0";
  } else if (type == "GetCurrentProgramScene") {
    r.data["currentProgramSceneName"] = "Scene";
  }
  return r;
}

struct SignInCase {
  std::optional<std::string> given;
  bool signs_in;
};

TEST(ObsClientTest, SignsInWithTheRightPasswordOnlyAndProbes) {
  base::testing::TaskRunner runner;
  FakeObs obs(probe_answers, {.password = "hunter2"});
  // The missing password is a case of its own: the client then sends Identify without an
  // authentication member, and must still report that a sign-in is needed rather than an
  // unreachable host.
  const std::vector<SignInCase> cases = {{"hunter2", true}, {"wrong", false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    auto client = runner.run(obs_open_client("127.0.0.1", obs.port(), c.given));
    ASSERT_EQ(client.has_value(), c.signs_in) << c.given.value_or("(none)");
    if (!c.signs_in) {
      EXPECT_TRUE(client.error().sign_in_needed());
      continue;
    }
    auto probe = runner.run(obs_probe(*client));
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(*probe, (ObsProbe{"29.0.2", "5.1.0", "Scene"}));
  }
}

TEST(ObsClientTest, ASilentHostIsUnreachableAtTheDeadlineNotTheClientsOwnLimit) {
  base::testing::TaskRunner runner;
  FakeObs silent([](auto&, auto&) { return FakeReply{}; }, {.silent = true});
  const auto start = std::chrono::steady_clock::now();
  auto client = runner.run(obs_open_client("127.0.0.1", silent.port(), std::nullopt));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(client.has_value());
  EXPECT_TRUE(client.error().unreachable());
  // The default limit is 4000 ms. The lower bound leaves 100 ms of slack and shows that the
  // attempt really waited for the deadline instead of failing early; the wide upper bound leaves
  // room for a slow machine.
  EXPECT_GE(took, std::chrono::milliseconds(3900));
  EXPECT_LT(took, std::chrono::seconds(15));
}

TEST(ObsClientTest, AClosedPortIsUnreachable) {
  base::testing::TaskRunner runner;
  // The fake server lives only inside the inner block, so its port was valid a moment ago but has
  // no listener by the time the client connects.
  std::uint16_t port = 0;
  { port = FakeObs([](auto&, auto&) { return FakeReply{}; }).port(); }
  auto client = runner.run(obs_open_client("127.0.0.1", port, std::nullopt));
  ASSERT_FALSE(client.has_value());
  EXPECT_TRUE(client.error().unreachable());
}

TEST(ObsClientTest, RefusesTooOldAPeerAtTheHandshake) {
  base::testing::TaskRunner runner;
  struct Case {
    testing::FakeObsOptions options;
    std::string want;
  };
  // Each row changes a single option, so the expected text names the check that refused: the first
  // two fail on the Hello, the last on the reply to Identify.
  const std::vector<Case> cases = {
      {{.websocket_version = "4.9.1"}, "obs-websocket version 4.9.1 doesn't match required ^5.0"},
      {{.studio_version = "27.2.4"}, "obs studio version 27.2.4 doesn't match required >=28.0"},
      {{.negotiated_rpc = 2}, "RPC version 1 requested, but server negotiated version 2"},
  };
  for (const auto& c : cases) {
    FakeObs obs(probe_answers, c.options);
    auto client = runner.run(obs_open_client("127.0.0.1", obs.port(), std::nullopt));
    ASSERT_FALSE(client.has_value());
    EXPECT_EQ(client.error(), ObsError(obs_error::Other{c.want}));
  }
  // The counterpart: newer versions than the required ones must still be let in.
  FakeObs current(probe_answers, {.websocket_version = "5.5.0", .studio_version = "30.2.0"});
  EXPECT_TRUE(runner.run(obs_open_client("127.0.0.1", current.port(), std::nullopt)).has_value());
}

TEST(ObsClientTest, AProbeWhoseSecondRequestFailsGivesThatFailureOnly) {
  base::testing::TaskRunner runner;
  FakeObs obs([](const std::string& type, const json::Value& d) {
    // Only the second request fails, so the version that was already read must not come back as a
    // partial result.
    if (type == "GetCurrentProgramScene") return FakeReply{702, {}};
    return probe_answers(type, d);
  });
  auto client = runner.run(obs_open_client("127.0.0.1", obs.port(), std::nullopt));
  ASSERT_TRUE(client.has_value());
  auto probe = runner.run(obs_probe(*client));
  ASSERT_FALSE(probe.has_value());
  EXPECT_EQ(probe.error(), ObsError(obs_error::Other{"API error: RequestProcessingFailed"}));
  // The exact list shows the order of the requests and that the failed one isn't tried again.
  EXPECT_EQ(obs.requests(), (std::vector<std::string>{"GetVersion", "GetCurrentProgramScene"}));
}

TEST(ObsClientTest, AnswersReachTheirOwnAskersWhenManyAskAtOnce) {
  base::testing::TaskRunner runner;
  FakeObs obs([](const std::string&, const json::Value& d) {
    FakeReply r;
    // Sends the asker's own number back, so an answer that reached the wrong asker shows up as a
    // wrong number.
    r.data["echo"] = d["n"];
    return r;
  });
  auto client = runner.run(obs_open_client("127.0.0.1", obs.port(), std::nullopt));
  ASSERT_TRUE(client.has_value());
  auto ask_many = [](const ObsClient& c) -> async::Task<std::vector<int>> {
    std::vector<async::Task<ObsAnswer>> asks;
    for (int n = 0; n < 30; ++n) {
      json::Value d = json::Value::object();
      d["n"] = n;
      asks.push_back(c.request("Echo", std::move(d)));
    }
    auto answers = co_await async::join_all(std::move(asks));
    std::vector<int> out;
    // A failed request becomes -1, which matches no expected number, so failures and mix-ups are
    // both caught by the comparison below.
    for (auto& a : answers) out.push_back(a ? (*a)["echo"].get<int>() : -1);
    co_return out;
  };
  auto got = runner.run(ask_many(*client));
  for (int n = 0; n < 30; ++n) EXPECT_EQ(got[static_cast<std::size_t>(n)], n);
}

TEST(ObsClientTest, ARequestAfterOBSWentAwayIsUnreachable) {
  base::testing::TaskRunner runner;
  auto obs = std::make_unique<FakeObs>(probe_answers);
  auto client = runner.run(obs_open_client("127.0.0.1", obs->port(), std::nullopt));
  ASSERT_TRUE(client.has_value());
  // Destroys the server while the client still holds its connection. Whether the client has
  // already noticed the loss or only finds out during the request, the probe has to report the
  // host as unreachable.
  obs.reset();
  auto probe = runner.run(obs_probe(*client));
  ASSERT_FALSE(probe.has_value());
  EXPECT_TRUE(probe.error().unreachable());
}

}  // namespace
}  // namespace corvalith::obs
