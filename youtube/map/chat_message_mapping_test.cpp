/*
 * Checks how one YouTube chat message turns into one engine event, or into none, through
 * map_youtube_chat_message and the helpers money_from_micros, member_tier and parse_chat_time_ms.
 * The cases build a message with message(), map it at the fixed time kNow and pick the expected
 * kind out of the event's variant. std::get throws when the kind differs, so a wrong mapping fails
 * the test even where no line compares the kind itself.
 */
#include "youtube/map/chat_message_mapping.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::youtube {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

// Author details stay unset, so a case about authors has to add them itself. Passing std::nullopt
// as the id builds a message without one.
LiveChatMessage message(std::int32_t type, DisplayedContent content, std::optional<std::string> id = "m1") {
  LiveChatMessage m;
  m.id = std::move(id);
  m.snippet = LiveChatMessageSnippet{};
  m.snippet->type = type;
  m.snippet->displayed_content = std::move(content);
  return m;
}

TEST(ChatMessageMapping, MessagesWithoutAHandledFormGiveNoEvent) {
  LiveChatMessage no_snippet;
  no_snippet.id = "x";
  EXPECT_FALSE(map_youtube_chat_message(no_snippet, kNow));
  // The details are a valid text here, so the type number alone must rule these messages out.
  for (const std::int32_t type : {0, 3, 5, 6, 99}) {
    EXPECT_FALSE(map_youtube_chat_message(message(type, LiveChatTextMessageDetails{"hi"}), kNow)) << type;
  }
  EXPECT_FALSE(map_youtube_chat_message(message(1, LiveChatSuperChatDetails{}), kNow));  // text needs text details
  // A deletion and a poll (type 20 below) are nothing without an id, since the id names what was
  // deleted or which poll it is. The end of a chat, type 4, needs none and still gives an event in
  // a later test.
  EXPECT_FALSE(map_youtube_chat_message(message(2, std::monostate{}, std::nullopt), kNow));
  EXPECT_FALSE(map_youtube_chat_message(message(10, LiveChatUserBannedMessageDetails{}), kNow));
  EXPECT_FALSE(map_youtube_chat_message(message(20, LiveChatPollDetails{}, std::nullopt), kNow));
}

TEST(ChatMessageMapping, TheAuthorBecomesAnActorWithRoles) {
  auto m = message(1, LiveChatTextMessageDetails{});
  m.author_details = LiveChatMessageAuthorDetails{};
  m.author_details->display_name = "";
  m.author_details->channel_id = "";
  m.author_details->is_chat_owner = true;
  m.author_details->is_chat_moderator = true;
  m.author_details->is_chat_sponsor = true;
  m.author_details->is_verified = true;
  const auto e = map_youtube_chat_message(m, kNow);
  ASSERT_TRUE(e);
  const auto& chat = std::get<core::EventKind::ChatMessage>(e->kind);
  // An empty name falls back to "Someone", and an empty channel id is read as no id.
  EXPECT_EQ(chat.actor.display_name, "Someone");
  EXPECT_FALSE(chat.actor.id);
  // 0x93 is 128 + 16 + 2 + 1: four bits for the four flags set above.
  EXPECT_EQ(chat.actor.roles, 0x93);
  EXPECT_EQ(chat.content.text, "");
  EXPECT_EQ(e->source_id, "m1");
  EXPECT_EQ(e->occurred_at, kNow);
  EXPECT_EQ(e->platform, core::Platform::Youtube);

  // Without author details the actor is still there, but marked anonymous.
  const auto anonymous = map_youtube_chat_message(message(1, LiveChatTextMessageDetails{"hi"}), kNow);
  EXPECT_TRUE(std::get<core::EventKind::ChatMessage>(anonymous->kind).actor.anonymous);
}

TEST(ChatMessageMapping, WholeMessageKindsCarryTwoPartIds) {
  const auto deleted = map_youtube_chat_message(message(2, std::monostate{}, "X"), kNow);
  EXPECT_EQ(std::get<core::EventKind::MessageDeleted>(deleted->kind).message_id, "X");
  EXPECT_EQ(deleted->source_id, "X#TOMBSTONE");
  const auto ended = map_youtube_chat_message(message(4, std::monostate{}, std::nullopt), kNow);
  EXPECT_TRUE(std::holds_alternative<core::EventKind::StreamOffline>(ended->kind));
  EXPECT_FALSE(ended->source_id);
  // The three options have a tally of 3, no tally and a tally of -2. Missing and negative tallies
  // both count as 0, which gives {3, 0, 0} and keeps the options in their places. Status 2 is a
  // poll that ended, status 1 below one that goes on.
  LiveChatPollDetails poll{PollMetadata{std::nullopt, {{std::nullopt, 3}, {}, {std::nullopt, -2}}}, 2};
  const auto p = map_youtube_chat_message(message(20, poll, "P"), kNow);
  EXPECT_EQ(std::get<core::EventKind::NativePoll>(p->kind), (core::EventKind::NativePoll{"P", {3, 0, 0}, true}));
  EXPECT_EQ(p->source_id, "P#POLL_EVENT");
  poll.status = 1;
  EXPECT_FALSE(std::get<core::EventKind::NativePoll>(map_youtube_chat_message(message(20, poll, "P"), kNow)->kind).ended);
}

TEST(ChatMessageMapping, PaidMessagesAndGiftsCountInTheirUnits) {
  struct Case {
    std::uint64_t micros;
    std::string currency;
    core::Money money;
  };
  // Micros are millionths of the currency's main unit, and Money counts in its smallest one. With
  // two decimals 1'990'000 / 10'000 = 199, with KWD's three 1'990'000 / 1'000 = 1990, and with
  // JPY's none 1'000'000'000 / 1'000'000 = 1000. An empty currency is taken to have two decimals,
  // and codes come out in upper case.
  const std::vector<Case> cases = {{5'000'000, "usd", {500, "USD"}},
                                   {1'990'000, "eur", {199, "EUR"}},
                                   {1'990'000, "KWD", {1990, "KWD"}},
                                   {1'000'000'000, "JPY", {1000, "JPY"}},
                                   {1'990'000, "", {199, ""}},
                                   {UINT64_MAX, "KWD", {18'446'744'073'709'551, "KWD"}}};  // no overflow on the way
  for (const auto& c : cases) EXPECT_EQ(money_from_micros(c.micros, c.currency), c.money) << c.currency;

  LiveChatSuperStickerDetails sticker;
  // Metadata with an empty text still gives content, whose text is empty; without metadata there
  // is no content at all.
  sticker.super_sticker_metadata = SuperStickerMetadata{std::nullopt, "", std::nullopt};
  const auto s = map_youtube_chat_message(message(16, sticker), kNow);
  EXPECT_EQ(std::get<core::EventKind::PaidMessage>(s->kind).content->text, "");
  sticker.super_sticker_metadata.reset();
  EXPECT_FALSE(std::get<core::EventKind::PaidMessage>(map_youtube_chat_message(message(16, sticker), kNow)->kind).content);

  struct Gift {
    std::optional<std::int32_t> jewels, combo;
    std::uint64_t amount;
  };
  // The amount is jewels times combo, 5 * 3 = 15. A combo of 0 or none counts as one, so 5 stays
  // 5, and a gift without jewels is worth 0.
  for (const auto& g : std::vector<Gift>{{5, 3, 15}, {5, 0, 5}, {5, std::nullopt, 5}, {std::nullopt, 3, 0}}) {
    LiveChatGiftDetails d;
    d.jewels_amount = g.jewels;
    d.combo_count = g.combo;
    const auto e = map_youtube_chat_message(message(21, d), kNow);
    const auto& value = std::get<core::EventKind::PlatformGift>(e->kind).value;
    EXPECT_EQ(value.unit.kind, core::ValueUnit::Kind::Jewels);
    EXPECT_EQ(value.amount, g.amount);
  }
}

TEST(ChatMessageMapping, MembershipsReadTheirLevelsMonthsAndCounts) {
  const auto milestone = [](std::optional<std::int32_t> month, std::optional<std::string> level) {
    LiveChatMemberMilestoneChatDetails d;
    d.member_month = month;
    d.member_level_name = std::move(level);
    return std::get<core::EventKind::Subscription>(map_youtube_chat_message(message(17, d), kNow)->kind);
  };
  // Month 0 is raised to 1, while 7 is kept.
  EXPECT_EQ(milestone(0, "Gold").months, 1u);
  EXPECT_EQ(milestone(7, "Gold").months, 7u);
  // A member without a level name gets the general "member" level. For a named level the id is the
  // name in lower case, beyond ASCII too (É becomes é), and the label keeps its spelling.
  EXPECT_EQ(milestone(std::nullopt, std::nullopt).tier, core::Tier(core::Tier::Level{"member", "Member"}));
  EXPECT_EQ(member_tier(std::string("ÉLITE")), core::Tier(core::Tier::Level{"élite", "ÉLITE"}));

  // A gift batch without a count stands for one membership.
  for (const auto& [count, expected] : std::vector<std::pair<std::optional<std::int32_t>, std::uint32_t>>{
           {1, 1}, {std::nullopt, 1}, {5, 5}}) {
    LiveChatMembershipGiftingDetails d;
    d.gift_memberships_count = count;
    EXPECT_EQ(std::get<core::EventKind::GiftBatch>(map_youtube_chat_message(message(18, d), kNow)->kind).count,
              expected);
  }
  LiveChatGiftMembershipReceivedDetails received;
  // The empty gifter id makes the gifter anonymous but is kept as "", unlike an author's empty
  // channel id, which is dropped.
  received.gifter_channel_id = "";
  const auto got = std::get<core::EventKind::Subscription>(map_youtube_chat_message(message(19, received), kNow)->kind);
  ASSERT_TRUE(got.gifted_by);
  EXPECT_TRUE(got.gifted_by->anonymous);
  EXPECT_EQ(got.gifted_by->id, "");
}

TEST(ChatMessageMapping, ChatTimesAreReadAsRfc3339) {
  // An offset is taken off to reach UTC: 12:00+01:00 is 11:00Z, 3'600'000 ms before 12:00Z, and
  // 12:00-05:00 is 17:00Z. Digits past the milliseconds are cut, so .123456 gives 123. Outer
  // spaces and lower-case t and z pass; a space for the T, an empty fraction, month 13, a missing
  // offset and an offset without its colon don't.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"2024-03-01T12:00:00.5Z", 1'709'294'400'500},
      {"2024-03-01T12:00:00+01:00", 1'709'290'800'000},
      {"  2024-03-01t12:00:00.123456z ", 1'709'294'400'123},
      {"2024-03-01T12:00:00-05:00", 1'709'312'400'000},
      {"2024-03-01 12:00:00Z", std::nullopt},
      {"2024-03-01T12:00:00.Z", std::nullopt},
      {"2024-13-01T12:00:00Z", std::nullopt},
      {"2024-03-01T12:00:00", std::nullopt},
      {"2024-03-01T12:00:00+0100", std::nullopt},
  };
  for (const auto& [text, ms] : cases) EXPECT_EQ(parse_chat_time_ms(text), ms) << text;
}

}  // namespace
}  // namespace corvalith::youtube
