/*
 * Runs one apply against three platforms that answer differently: a fake Twitch that accepts, a
 * YouTube connector that refuses for want of a broadcast, and a fake Kick whose change fails. It
 * follows the info from the requests sent, through the results, to the saved document, and so
 * covers the category search, the skipped fields, the waiting YouTube info and the single history
 * entry together.
 */
#include "engine/streaminfo/stream_info_apply.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/streaminfo/stream_info_document.hpp"
#include "engine/testing/test_engine.hpp"
#include "kick/kick_connector.hpp"
#include "twitch/testing/fake_twitch.hpp"
#include "twitch/twitch_connector.hpp"

namespace corvalith::engine {
namespace {

using connector::testing::FakePlatform;
using connector::testing::FakeReply;
using connector::testing::FakeRequest;
using CE = core::ConnectorError;

// YouTube with no live or scheduled broadcast: what its connector answers then.
class BroadcastlessYoutube final : public connector::testing::IdleConnector {
 public:
  BroadcastlessYoutube() : IdleConnector(core::Platform::Youtube, "BroadcastlessYoutube") {}
  connector::Op<std::vector<std::string>> set_stream_info(core::StreamInfo) override {
    // The words "live or scheduled" matter: `from_connector_error` looks for them to give
    // `no_broadcast` instead of `refused`.
    co_return std::unexpected(CE::Refused{core::Platform::Youtube, "you need a live or scheduled broadcast first"});
  }
};

class StreamInfoApplyTest : public testing::EngineTest {
 protected:
  StreamInfoApplyTest()
      : kick_(&twitch_.authority(), [](const FakeRequest& r) {
          // Only PATCH fails; any other request gets one category, so Kick's search succeeds and
          // its change is what breaks.
          if (r.method == "PATCH") return FakeReply::json(503, R"({"message":"upstream is down"})");
          return FakeReply::json(200, R"({"data":[{"id":15,"name":"Just Chatting"}]})");
        }) {}
  ~StreamInfoApplyTest() override {
    twitch_.server().stop();
    kick_.stop();
  }

  void connect_all() {
    engine_->connectors().install(std::make_shared<twitch::TwitchConnector>(
                                      "100", twitch_.helix({"channel:manage:broadcast"})),
                                  std::nullopt);
    auto kick = std::make_shared<kick::KickApi>(
        kick_.base(), kick::KickTokens{"access-1", "refresh-1", base::now_unix_ms() + 3'600'000},
        [](std::string) -> async::Task<std::expected<kick::KickTokens, kick::KickError>> {
          co_return kick::KickTokens{"access-2", "refresh-2", base::now_unix_ms() + 3'600'000};
        },
        [](const kick::KickTokens&) -> std::expected<void, std::string> { return {}; },
        connector::http::ClientOptions{.user_agent = "Corvalith/test", .ca_bundle = twitch_.authority().bundle()});
    engine_->connectors().install(std::make_shared<kick::KickConnector>(kick, "200"), std::nullopt);
    engine_->connectors().install(std::make_shared<BroadcastlessYoutube>(), std::nullopt);
  }

  // Must stay declared before `kick_`, whose initialiser takes this fake's certificate authority;
  // members are initialised in declaration order.
  twitch::testing::FakeTwitch twitch_;
  FakePlatform kick_;
};

TEST_F(StreamInfoApplyTest, OnePlatformFailingLeavesTheOthersAppliedAndOneHistoryEntry) {
  twitch_.on("GET /helix/search/categories", [](const FakeRequest& r) {
    EXPECT_EQ(r.query(), "query=just+chatting&first=10");
    return FakeReply::json(200, R"({"data":[{"id":"509658","name":"Just Chatting"},{"id":"1","name":"Just Dance"}]})");
  });
  twitch_.on("PATCH /helix/channels", [](const FakeRequest& r) {
    EXPECT_EQ(r.query(), "broadcaster_id=100");
    return FakeReply::empty(204);
  });
  connect_all();
  core::StreamInfo info;
  info.title = "Late night build";
  // Without ids both Twitch and Kick are searched. Of Twitch's two hits only "Just Chatting" has
  // the same words, whatever the case, hence the id 509658 in the PATCH body.
  info.category = core::Category{"just chatting", {}};
  info.description = "Building a studio";

  // No target list means every connected platform, in the fixed order Twitch, YouTube, Kick, which
  // the indexes below rely on.
  auto applied = run(apply_stream_info_all(engine_, info, std::nullopt, std::nullopt));
  ASSERT_TRUE(applied) << to_text(applied.error());
  // Twitch and the waiting YouTube make two; Kick is the one failure.
  EXPECT_EQ(applied->ok, 2u);
  EXPECT_EQ(applied->failed, 1u);
  ASSERT_EQ(applied->results.size(), 3u);

  const auto& tw = applied->results[0];
  EXPECT_EQ(tw.platform, core::Platform::Twitch);
  EXPECT_TRUE(tw.ok);
  EXPECT_EQ(tw.applied, (std::vector<std::string>{"title", "category"}));
  EXPECT_EQ(tw.category, "Just Chatting");
  EXPECT_EQ(tw.skipped, std::vector<std::string>{"description: Twitch has no stream description"});
  const auto sent = twitch_.server().requests();
  const auto patch = std::find_if(sent.begin(), sent.end(), [](const FakeRequest& r) { return r.method == "PATCH"; });
  ASSERT_NE(patch, sent.end());
  auto body = json::parse_value(patch->body);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["title"], "Late night build");
  EXPECT_EQ((*body)["game_id"], "509658");

  const auto& yt = applied->results[1];
  EXPECT_EQ(yt.platform, core::Platform::Youtube);
  EXPECT_TRUE(yt.ok);
  EXPECT_TRUE(yt.waiting);
  EXPECT_FALSE(yt.error);

  const auto& kk = applied->results[2];
  EXPECT_EQ(kk.platform, core::Platform::Kick);
  EXPECT_FALSE(kk.ok);
  ASSERT_TRUE(kk.error);
  EXPECT_EQ(kk.error->code, "refused");
  EXPECT_EQ(kk.error->message, "Kick refused: upstream is down.");
  EXPECT_EQ(kick_.count("/public/v1/channels"), 1u);  // no retry at once after a 5xx
  // The search did find a category, but a failed result is built afresh by `failed`, which fills
  // in none.
  EXPECT_EQ(kk.category, std::nullopt);

  auto doc = run(load_stream_info(*engine_));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->history.size(), 1u);
  EXPECT_EQ(doc->history[0].results, applied->results);
  // What waits is YouTube's own copy of the info, with the description that Twitch and Kick
  // skipped.
  ASSERT_TRUE(doc->youtube_pending);
  EXPECT_EQ(doc->youtube_pending->title, "Late night build");
  EXPECT_EQ(doc->youtube_pending->description, "Building a studio");
}

}  // namespace
}  // namespace corvalith::engine
