// Taking the tip page down through a stand-in relay on 127.0.0.1: the install
// registers once, the relay is asked before the saved document goes, and each
// refusal leaves the document in place with its own text.
#include "engine/tips/unpublish_tip_page.hpp"

#include <gtest/gtest.h>

#include "connector/testing/fake_platform.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/relay/relay_install.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/settings_by_key.hpp"
#include "engine/settings/settings_docs.hpp"

namespace corvalith::engine {
namespace {

using connector::testing::FakeReply;
using connector::testing::FakeRequest;

// Saves a "tips" document but no credential, so the first call in a test has to register the
// install unless the test stores an entry itself.
class UnpublishTipPage : public testing::EngineTest {
 protected:
  void SetUp() override {
    env_.relay_url = relay_.base();
    EngineTest::SetUp();
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "tips", R"({"handle":"ada"})"));
  }
  // Covers both requests a call may make: a registration gets id i1 and secret s1, and other paths
  // get an empty body with `status`.
  void answer_delete_with(int status) {
    relay_.set_answer([status](const FakeRequest& r) {
      if (r.path() == "/v1/installs") return FakeReply::json(201, R"({"install_id":"i1","install_secret":"s1"})");
      return FakeReply::empty(status);
    });
  }
  // The outer value() belongs to the read and has_value() to the document, so a failed read isn't
  // taken for a missing document.
  bool tips_saved() { return read_setting(engine_->store(), "tips").value().has_value(); }

  connector::testing::FakePlatform relay_{nullptr};
};

// Two calls make three requests: the registering POST, then one DELETE per call. The credential is
// the id and the secret joined by a dot, i1.s1, and the second call reuses it.
TEST_F(UnpublishTipPage, RegistersOnceThenTakesThePageDownBeforeForgettingIt) {
  answer_delete_with(204);
  ASSERT_TRUE(run(unpublish_tip_page(engine_)));
  EXPECT_FALSE(tips_saved());
  EXPECT_EQ(engine_->secrets().get(kRelayInstallEntry).value(), std::optional<std::string>("i1.s1"));
  // The local document is already gone by now, so this also shows that the delete job succeeds
  // with nothing to delete.
  ASSERT_TRUE(run(unpublish_tip_page(engine_))) << "a page already down goes down again";

  const auto sent = relay_.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].header("Authorization"), std::nullopt) << "registration carries no credential";
  // Request 0 is the registration; 1 and 2 are the DELETEs.
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(sent[i].method, "DELETE");
    EXPECT_EQ(sent[i].path(), "/v1/tips/config");
    EXPECT_EQ(sent[i].header("Authorization"), std::optional<std::string>("Bearer i1.s1"));
  }
}

// The rows share one engine: the first registers the install and the later ones use the stored
// credential. The document is not saved again between rows, so losing it in one would fail the
// next as well.
TEST_F(UnpublishTipPage, ARefusalKeepsTheSavedPageWithItsOwnText) {
  const struct {
    int status;
    std::string message;
  } cases[] = {
      {404, "The relay couldn't take the tip page down (it answered 404)."},
      {500, "The relay couldn't take the tip page down (it answered 500)."},
      {401, "The Corvalith relay doesn't recognise this install. Try again in a minute."},
      {403, "The Corvalith relay doesn't recognise this install. Try again in a minute."},
  };
  for (const auto& c : cases) {
    answer_delete_with(c.status);
    auto done = run(unpublish_tip_page(engine_));
    ASSERT_FALSE(done) << c.status;
    EXPECT_TRUE(done.error().is<EngineError::Unavailable>()) << c.status;
    EXPECT_EQ(to_text(done.error()), c.message);
    EXPECT_TRUE(tips_saved()) << c.status;
  }
}

TEST_F(UnpublishTipPage, ARelayThatRefusesTheRegistrationIsNeverAskedToDelete) {
  // Answers 500 on each path, so the registration fails and the call ends there: no DELETE, no
  // stored entry, and the document is kept.
  relay_.set_answer([](const FakeRequest&) { return FakeReply::json(500, "{}"); });
  auto done = run(unpublish_tip_page(engine_));
  ASSERT_FALSE(done);
  EXPECT_EQ(to_text(done.error()), "The Corvalith relay refused (status 500).");
  EXPECT_EQ(relay_.count("/v1/tips/config"), 0u);
  EXPECT_EQ(engine_->secrets().get(kRelayInstallEntry).value(), std::nullopt);
  EXPECT_TRUE(tips_saved());

  // An answer without the members still registers, as "." alone.
  relay_.set_answer([](const FakeRequest& r) {
    // install_id is present but is the number 7, which is not turned into text, so nothing stands
    // before the dot.
    return r.path() == "/v1/installs" ? FakeReply::json(200, R"({"install_id":7})") : FakeReply::empty(204);
  });
  ASSERT_TRUE(run(unpublish_tip_page(engine_)));
  EXPECT_EQ(engine_->secrets().get(kRelayInstallEntry).value(), std::optional<std::string>("."));
}

TEST_F(UnpublishTipPage, AStoredCredentialIsSentAsItIs) {
  // The entry has no dot, unlike one made by registering, which shows that its shape isn't checked
  // before it goes into the header.
  ASSERT_TRUE(engine_->secrets().set(kRelayInstallEntry, "kept"));
  answer_delete_with(200);
  ASSERT_TRUE(run(unpublish_tip_page(engine_)));
  EXPECT_EQ(relay_.count("/v1/installs"), 0u);
  // Request 0 is the DELETE itself, as no registration comes before it.
  EXPECT_EQ(relay_.requests().at(0).header("Authorization"), std::optional<std::string>("Bearer kept"));
}

}  // namespace
}  // namespace corvalith::engine
