/*
 * Runs the connector against a local fake platform and feeds webhook bodies straight to the event
 * mapping. In the connector tests a handler set through the fixture plays Kick, a runner drives
 * the coroutine to its end, and the result or error text is compared. Handlers are swapped between
 * steps, so the order of steps within a test matters. Token renewal and saving are also faked, and
 * the fixture records both.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "base/time.hpp"
#include "connector/testing/fake_platform.hpp"
#include "kick/kick_connector.hpp"
#include "kick/kick_events.hpp"

namespace corvalith::kick {
namespace {

using connector::testing::FakePlatform;
using connector::testing::FakeReply;
using connector::testing::FakeRequest;
using connector::testing::TestAuthority;

// Member order matters: the fake platform is built with a pointer to the authority, so ca_ has to
// be declared before fake_ and is destroyed after it.
class KickTest : public ::testing::Test {
 protected:
  KickTest() : fake_(&ca_) {}

  // Builds a client whose token ends after the given time, one hour by default. The callbacks
  // write to this fixture, so the client must not outlive it.
  std::shared_ptr<KickApi> api(std::int64_t expires_in_ms = 3'600'000) {
    return std::make_shared<KickApi>(
        fake_.base(), KickTokens{"access-1", "refresh-1", base::now_unix_ms() + expires_in_ms},
        [this](std::string refresh) -> async::Task<std::expected<KickTokens, KickError>> {
          // A renewal always hands out "access-2", so a handler can tell from the Authorization
          // header whether a request was sent before or after it.
          ++renewals_;
          EXPECT_EQ(refresh.rfind("refresh-", 0), 0u);
          co_return KickTokens{"access-2", "refresh-2", base::now_unix_ms() + 3'600'000};
        },
        [this](const KickTokens& t) -> std::expected<void, std::string> {
          saved_.push_back(t);
          return {};
        },
        connector::http::ClientOptions{.user_agent = "Corvalith/test", .ca_bundle = ca_.bundle()});
  }
  void answer(FakePlatform::Answer a) { fake_.set_answer(std::move(a)); }
  // Turns a result into comparable text. A success gives "(success)", so a call that should have
  // failed shows up as an ordinary mismatch.
  template <class T>
  std::string failure(const connector::Result<T>& r) {
    return r ? "(success)" : core::connector_error_text(r.error());
  }

  TestAuthority ca_;
  FakePlatform fake_;
  base::testing::TaskRunner runner_;
  std::atomic<int> renewals_{0};
  std::vector<KickTokens> saved_;
};

TEST_F(KickTest, ARefusedTokenIsRenewedOnceThenASecondRefusalSignsOut) {
  answer([](const FakeRequest& r) {
    // The first token is refused, which forces one renewal and a repeat of the request with
    // "access-2".
    if (r.header("Authorization") == "Bearer access-1") return FakeReply::json(401, "{}");
    return FakeReply::json(200, R"({"data":[{"stream":{"is_live":true,"viewer_count":"42"}}]})");
  });
  KickConnector kick(api(), "7");
  // The count arrives as the text "42", so this also covers reading digits from a string.
  EXPECT_EQ(runner_.run(kick.viewer_count()).value(), 42u);
  EXPECT_EQ(renewals_.load(), 1);
  // The renewed tokens must be saved once, or the next start would use the spent ones.
  ASSERT_EQ(saved_.size(), 1u);
  // Now the renewed token is refused as well, and the error must ask for a new sign-in.
  answer([](const FakeRequest&) { return FakeReply::json(401, "{}"); });
  EXPECT_EQ(failure(runner_.run(kick.viewer_count())), "Kick needs you to sign in again");
  // A sign-in close to its end is renewed before the request.
  KickConnector soon(api(240'000), "7");
  answer([](const FakeRequest& r) {
    // With 240 seconds left, the client renews first. Had it sent "access-1" and waited for a 401,
    // this check would fail.
    EXPECT_EQ(r.header("Authorization"), "Bearer access-2");
    return FakeReply::json(200, "{}");
  });
  // The space and the slash are dropped from the id, so the path ends in "abc".
  EXPECT_TRUE(runner_.run(soon.delete_message("a b/c")));
  EXPECT_EQ(fake_.requests().back().target, "/public/v1/chat/abc");
}

// Each row is one answer from Kick and the text the user would see. The title change is used as
// the operation because it names a scope, which the 403 row needs.
TEST_F(KickTest, FailuresBecomeConnectorErrors) {
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> retry;
    std::string text;
  };
  // The wait is held between 1 and 600 seconds: "0" becomes 1 and "3600" becomes 600. Without a
  // header it is 2. An error without a message falls back to its status number.
  const Case cases[] = {
      {429, "", "0", "Kick asked us to slow down; try again in 1 s"},
      {429, "", "3600", "Kick asked us to slow down; try again in 600 s"},
      {429, "", std::nullopt, "Kick asked us to slow down; try again in 2 s"},
      {429, "", "2.5", "Kick asked us to slow down; try again in 2 s"},
      {500, R"({"message":"nope"})", std::nullopt, "Kick refused: nope"},
      {500, "", std::nullopt, "Kick refused: status 500"},
      {403, R"({"message":"no"})", std::nullopt, "Kick is missing permission: channel:write"},
  };
  KickConnector kick(api(), "7");
  core::StreamInfo info;
  info.title = "T";
  for (const auto& c : cases) {
    // The handler refers to the current row, which works because the call finishes before the loop
    // moves on.
    answer([&](const FakeRequest&) {
      auto r = FakeReply::json(c.status, c.body);
      if (c.retry) r.with_header("Retry-After", *c.retry);
      return r;
    });
    EXPECT_EQ(failure(runner_.run(kick.set_stream_info(info))), c.text) << c.status << " " << c.body;
  }
  // The category search keeps a 403 a refusal.
  answer([](const FakeRequest&) { return FakeReply::json(403, R"({"message":"no"})"); });
  // The same 403 as in the last row reads differently here, since the search names no scope.
  EXPECT_EQ(failure(runner_.run(kick.search_categories("x"))), "Kick refused: no");
}

TEST_F(KickTest, StreamInfoSendsTitleCategoryAndTagsOnly) {
  std::string patched;
  answer([&](const FakeRequest& r) {
    if (r.method == "GET") {
      // The leading space of " just chatting" is gone from the query, so the name is trimmed
      // before it is sent.
      EXPECT_TRUE(r.query() == "q=just+chatting" || r.query() == "q=Nowhere") << r.query();
      // The first hit merely begins with the wanted name and must be passed over. The second
      // matches apart from case, and its id is text although the PATCH needs a number.
      return FakeReply::json(200, R"({"data":[{"id":3,"name":"Just Chatting 2"},{"id":"15","name":"JUST CHATTING","thumbnail":"t"}]})");
    }
    patched = r.body;
    return FakeReply::json(200, "{}");
  });
  KickConnector kick(api(), "7");
  core::StreamInfo info;
  // The title and the tags are set but empty, which must clear them on Kick instead of being
  // skipped.
  info.title = "";
  info.category = core::Category{" just chatting", {}};
  info.tags = std::vector<std::string>{};
  info.language = "en";
  EXPECT_EQ(runner_.run(kick.set_stream_info(info)).value(), (std::vector<std::string>{"title", "category", "tags"}));
  // The body is compared whole, so the language given above must not appear in it.
  EXPECT_EQ(patched, R"({"category_id":15,"custom_tags":[],"stream_title":""})");
  // The fake returns the same two hits for this name; neither equals it, so the change is refused.
  info.category = core::Category{"Nowhere", {}};
  EXPECT_EQ(failure(runner_.run(kick.set_stream_info(info))), "Kick refused: Kick has no category called \"Nowhere\"");
  // Nothing is set, so the list of applied fields is empty.
  EXPECT_EQ(runner_.run(kick.set_stream_info(core::StreamInfo{})).value(), std::vector<std::string>{});
}

TEST_F(KickTest, IngestBansAndIds) {
  answer([](const FakeRequest&) {
    // The key has spaces around it and the address ends in a slash, to show that both are tidied
    // before use.
    return FakeReply::json(200, R"({"data":[{"stream":{"key":" k ","url":"rtmps://ingest.example/"}}]})");
  });
  KickConnector kick(api(), "7");
  const auto target = runner_.run(kick.prepare_ingest()).value();
  EXPECT_EQ(target.server, "rtmps://ingest.example/app");
  EXPECT_EQ(target.key, "k");
  EXPECT_EQ(runner_.run(kick.vertical_ingest_url()).value(), "rtmps://ingest.example/app");
  // There is a key this time, so the refusal comes from the scheme of the address.
  answer([](const FakeRequest&) { return FakeReply::json(200, R"({"data":[{"stream":{"key":"k","url":"srt://x"}}]})"); });
  EXPECT_EQ(failure(runner_.run(kick.prepare_ingest())), "Kick refused: Kick didn't give out the stream address");
  std::vector<std::string> bans;
  answer([&](const FakeRequest& r) {
    bans.push_back(r.body);
    return FakeReply::json(200, "{}");
  });
  // The duration is sent in minutes, rounded up: 61 seconds become 2. The reason of 150 characters
  // is cut to 100.
  EXPECT_TRUE(runner_.run(kick.timeout_user("9", 61, std::string(150, 'r'))));
  // Zero seconds still give a duration of 1, and an empty reason is left out of the body.
  EXPECT_TRUE(runner_.run(kick.timeout_user("9", 0, std::string())));
  EXPECT_EQ(bans.at(0), R"({"broadcaster_user_id":7,"duration":2,"reason":")" + std::string(100, 'r') + R"(","user_id":9})");
  EXPECT_EQ(bans.at(1), R"({"broadcaster_user_id":7,"duration":1,"user_id":9})");
  EXPECT_EQ(failure(runner_.run(kick.ban_user("abc", std::nullopt))), "Kick refused: \"abc\" isn't a Kick user id");
  // Still two bodies, which shows that the bad user id was refused before a request was made.
  EXPECT_EQ(bans.size(), 2u);
  EXPECT_EQ(parse_kick_id("+42").value(), 42u);
  // A leading plus sign is accepted, but a minus sign, a space, a letter or no digits at all is
  // not. The last value is 2 to the power of 64, one more than the type can hold.
  for (const char* bad : {"-1", " 42", "4a", "", "18446744073709551616"}) EXPECT_FALSE(parse_kick_id(bad)) << bad;
}

TEST(KickEvents, DeliveriesBecomeEvents) {
  // One message holds both a valid emote and one with a letter in its id, with three badges that
  // map to different roles.
  const auto body = *json::parse_value(R"({"message_id":"m-9","content":"hi [emote:123:wave] there [emote:1a:x]",
      "sender":{"user_id":42,"username":"Ann","identity":{"badges":[{"type":"moderator","count":12},{"type":"og"},{"type":"founder"}]}}})");
  const auto chat = map_kick_webhook_event("chat.message.sent", "", body, 5);
  // The delivery id is empty here, so the source id can have come from the body alone.
  EXPECT_EQ(chat.source_id, "m-9");
  const auto& m = std::get<core::kind::ChatMessage>(chat.kind);
  EXPECT_EQ(m.content.text, "hi wave there [emote:1a:x]");
  // The three fragments are "hi ", the emote, and " there [emote:1a:x]".
  ASSERT_EQ(m.content.fragments.size(), 3u);  // the literal token stays in the text before it
  EXPECT_EQ(std::get<core::fragment::Emote>(m.content.fragments[1]).url, std::string(kKickImageHost) + "/emotes/123/fullsize");
  // The sum is the three role bits from the moderator, "og" and "founder" badges together.
  EXPECT_EQ(m.actor.roles, 2 + 4 + 8);
  EXPECT_EQ(m.actor.id, "42");
  EXPECT_EQ(m.actor.badges[0].version, "12");
  const auto sub = map_kick_webhook_event("channel.subscription.renewal", "d", *json::parse_value(R"({"duration":0})"), 5);
  // A duration of 0 is raised to one month, and the missing subscriber becomes the anonymous
  // actor.
  EXPECT_EQ(std::get<core::kind::Subscription>(sub.kind).months, 1u);
  EXPECT_TRUE(std::get<core::kind::Subscription>(sub.kind).actor.anonymous);
  const auto redeemed = map_kick_webhook_event("channel.reward.redemption.updated", "d", *json::parse_value(R"({"status":"fulfilled"})"), 5);
  EXPECT_EQ(std::get<core::kind::Unknown>(redeemed.kind).name, "reward_redemption_fulfilled");
  EXPECT_TRUE(redeemed.raw.has_value());
  // The flag is the text "true", not a boolean, so the stream counts as offline.
  const auto live = map_kick_webhook_event("livestream.status.updated", "d", *json::parse_value(R"({"is_live":"true"})"), 5);
  EXPECT_TRUE(std::holds_alternative<core::kind::StreamOffline>(live.kind));
  // The same body under a type with capitals is unknown, since the match is case-sensitive.
  EXPECT_TRUE(std::holds_alternative<core::kind::Unknown>(map_kick_webhook_event("Chat.Message.Sent", "", body, 5).kind));
  const auto kicks = map_kick_webhook_event("kicks.gifted", "", *json::parse_value(R"({"gift":{"amount":-5,"message":""}})"), 5);
  // A negative amount becomes 0, and an empty message is treated as none.
  EXPECT_EQ(std::get<core::kind::PlatformGift>(kicks.kind).value.amount, 0u);
  EXPECT_FALSE(std::get<core::kind::PlatformGift>(kicks.kind).message);
}

}  // namespace
}  // namespace corvalith::kick
