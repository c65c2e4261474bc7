// Saving the tip page through a stand-in relay on 127.0.0.1: the settings go
// to the relay unchanged, only the relay's answer is stored, and each refusal
// leaves the saved document as it was with its own text.
#include "engine/tips/save_tip_page.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.hpp"
#include "connector/testing/fake_platform.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/relay/relay_install.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::engine {
namespace {

using connector::testing::FakeReply;
using connector::testing::FakeRequest;

// Starts with a credential in the secret store and a "tips" document already saved, so a test can
// see whether a refusal touched that document.
class SaveTipPage : public testing::EngineTest {
 protected:
  void SetUp() override {
    // The relay's address goes into env_ ahead of the base SetUp(), and engine_ is used only after
    // it; keep that order.
    env_.relay_url = relay_.base();
    EngineTest::SetUp();
    // With this entry stored the install isn't registered again: the PUT is the only request, and
    // its header is "Bearer i1.s1".
    ASSERT_TRUE(engine_->secrets().set(kRelayInstallEntry, "i1.s1"));
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "tips", R"({"handle":"before"})"));
  }
  void answer_with(int status, std::string body) {
    // Captures copies, because the answer is made later, when the request arrives and the
    // arguments are gone.
    relay_.set_answer([status, body](const FakeRequest&) { return FakeReply::json(status, body); });
  }
  // Gives an empty string both for a failed read and for a missing document, so comparing with
  // expected JSON text fails in either case.
  std::string saved() {
    auto doc = read_setting_json(engine_->store(), "tips");
    return doc && *doc ? json::value_to_text(**doc) : "";
  }
  static json::Value settings() {
    return json::parse_value(R"({"handle":"ada","display_name":"Ada","message":"hi","extra":[1]})").value();
  }

  // GoogleTest builds a new fixture for each test, so the request log starts out empty and can be
  // counted.
  connector::testing::FakePlatform relay_{nullptr};
};

// The first answer holds page_url twice, inside config and beside it, to show that the outer one
// wins.
TEST_F(SaveTipPage, SendsTheSettingsUnchangedAndKeepsTheRelaysCopyWithItsAddress) {
  answer_with(200, R"({"config":{"handle":"ada","page_url":"old"},"page_url":"https://tips.example/ada","webhooks":{"kofi":"k"}})");
  auto page = run(save_tip_page(engine_, settings()));
  ASSERT_TRUE(page) << to_text(page.error());
  EXPECT_EQ(json::value_to_text(*page), R"({"handle":"ada","page_url":"https://tips.example/ada","webhooks":{"kofi":"k"}})");
  EXPECT_EQ(saved(), json::value_to_text(*page));

  const auto sent = relay_.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "PUT");
  EXPECT_EQ(sent[0].path(), "/v1/tips/config");
  EXPECT_EQ(sent[0].header("Authorization"), std::optional<std::string>("Bearer i1.s1"));
  // Compared as parsed values, so spacing in the request body doesn't matter.
  EXPECT_EQ(json::parse_value(sent[0].body).value(), settings()) << "members the program doesn't know reach the relay";

  // 201 counts as success too, and an address and webhooks absent from the answer become null in
  // the document.
  answer_with(201, R"({"config":{"handle":"ada"}})");
  page = run(save_tip_page(engine_, settings()));
  ASSERT_TRUE(page);
  EXPECT_EQ(json::value_to_text(*page), R"({"handle":"ada","page_url":null,"webhooks":null})");
}

// Checks kind and text separately, since 401 and 500 are both Unavailable but differ in what they
// say. The rows with status 200 fail because config is unreadable, an array or absent.
TEST_F(SaveTipPage, RefusalsAndEmptyAnswersLeaveTheSavedPage) {
  const std::string reload = "The relay saved the tip page but didn't send it back. Reload Tips.";
  const std::string unknown =
      "The Corvalith relay doesn't recognise this install. Reconnect Kick or save the tip page again in a minute.";
  const std::string refused = "The relay refused the tip page settings.";
  const struct {
    int status;
    std::string body;
    std::string message;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    bool (*kind)(const EngineError&);
  } cases[] = {
      {422, R"({"error":{"message":"handle: taken"}})", "handle: taken", [](const EngineError& e) { return e.is<EngineError::Invalid>(); }},
      {422, R"({"error":{"message":5}})", refused, [](const EngineError& e) { return e.is<EngineError::Invalid>(); }},
      {413, "no json", refused, [](const EngineError& e) { return e.is<EngineError::Invalid>(); }},
      {401, R"({"error":{"message":"who"}})", unknown, [](const EngineError& e) { return e.is<EngineError::Unavailable>(); }},
      {403, "{}", unknown, [](const EngineError& e) { return e.is<EngineError::Unavailable>(); }},
      {409, R"({"error":{"message":""}})", "", [](const EngineError& e) { return e.is<EngineError::Conflict>(); }},
      {429, "{}", refused, [](const EngineError& e) { return e.is<EngineError::RateLimited>(); }},
      {500, R"({"error":{"message":"down"}})", "down", [](const EngineError& e) { return e.is<EngineError::Unavailable>(); }},
      {404, "{}", refused, [](const EngineError& e) { return e.is<EngineError::Unavailable>(); }},
      {200, "not json", reload, [](const EngineError& e) { return e.is<EngineError::Unavailable>(); }},
      {200, R"({"config":[]})", reload, [](const EngineError& e) { return e.is<EngineError::Unavailable>(); }},
      {200, R"({"page_url":"x"})", reload, [](const EngineError& e) { return e.is<EngineError::Unavailable>(); }},
  };
  for (const auto& c : cases) {
    answer_with(c.status, c.body);
    auto page = run(save_tip_page(engine_, settings()));
    ASSERT_FALSE(page) << c.status << " " << c.body;
    EXPECT_TRUE(c.kind(page.error())) << c.status << " " << c.body;
    EXPECT_EQ(to_text(page.error()), c.message) << c.status << " " << c.body;
    // The document is not put back between rows, so a row that overwrote it would fail here and in
    // the rows after it.
    EXPECT_EQ(saved(), R"({"handle":"before"})") << c.status << " " << c.body;
  }
}

// Points the engine at port 1 on this machine with no fake relay behind it, so the connection
// itself fails and there is no status to judge.
class UnreachableRelay : public testing::EngineTest {
 protected:
  void SetUp() override {
    env_.relay_url = "http://127.0.0.1:1";
    EngineTest::SetUp();
  }
};

TEST_F(UnreachableRelay, SaysSo) {
  // With a credential stored, the request that fails is the PUT and not a registration.
  ASSERT_TRUE(engine_->secrets().set(kRelayInstallEntry, "i1.s1"));
  auto page = run(save_tip_page(engine_, json::Value::object()));
  ASSERT_FALSE(page);
  // Only the start is compared, because the rest is the transport's own error text.
  EXPECT_TRUE(to_text(page.error()).starts_with("Couldn't reach the Corvalith relay: ")) << to_text(page.error());
}

}  // namespace
}  // namespace corvalith::engine
