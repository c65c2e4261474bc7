/*
 * Checks thresholds, marker kinds, first chats, origins and message clean-up on events built in
 * memory. The helpers `live`, `named` and `tip` build the events, and `text_of` reduces a
 * detection to its text, so a refused event compares equal to nullopt.
 */
#include <gtest/gtest.h>

#include "core/moments/big_moments.hpp"

namespace corvalith::core {
namespace {

// Leaves the origin at its default. The tests rely on that default being Live, as detection drops
// any other origin.
Event live(EventKind k, Platform p = Platform::Twitch) {
  Event e;
  e.platform = p;
  e.kind = std::move(k);
  return e;
}

Actor named(std::string name, std::uint16_t roles = 0) {
  Actor a;
  a.display_name = std::move(name);
  a.roles = roles;
  return a;
}

// `minor` is in hundredths for the currencies used here: 2000 EUR is 20 euros.
kind::Tip tip(std::int64_t minor, std::string currency, TipStatus status = TipStatus::Captured) {
  return kind::Tip{named("Asha"), Money{minor, std::move(currency)}, std::string("gg"), TipProvider::Stripe, "r", status};
}

// The main currency defaults to INR, so the EUR tips below go through the rule for foreign
// amounts.
std::optional<std::string> text_of(const MomentsConfig& c, const Event& e, bool first = false,
                                   std::string_view main = "INR") {
  auto m = detect_big_moment(c, main, e, first);
  if (!m) return std::nullopt;
  return m->text;
}

TEST(BigMoments, Thresholds) {
  MomentsConfig c;
  // With a threshold of 0 a raid of 1 viewer still counts and one of 0 does not, which shows the
  // floor of 1 at work.
  c.raid_viewers = 0;
  EXPECT_EQ(text_of(c, live(kind::Raid{named("Cap"), 1})), "Cap raided with 1 viewer");
  EXPECT_EQ(text_of(c, live(kind::Raid{named("Cap"), 0})), std::nullopt);
  c.big_sub_gift = 0;
  EXPECT_EQ(text_of(c, live(kind::GiftBatch{named("G"), Tier{tier::Tier1{}}, 1})), "G gifted 1 sub");
  // A foreign tip now needs a hundredth of 1000, so 10 major units: 20 euros pass and 0.50 does
  // not.
  c.big_tip = 1000;
  EXPECT_EQ(text_of(c, live(tip(2000, "EUR"))), "Asha tipped \u20AC20");
  EXPECT_EQ(text_of(c, live(tip(50, "EUR"))), std::nullopt);
  // 99,900 minor units are 999 rupees, one short; 100,000 are exactly 1,000 and pass, so the limit
  // is inclusive. The pending tip of 9,000 rupees fails on its status alone.
  EXPECT_EQ(text_of(c, live(tip(99'900, "INR"))), std::nullopt);
  EXPECT_EQ(text_of(c, live(tip(100'000, "INR"))), "Asha tipped \u20B91,000");
  EXPECT_EQ(text_of(c, live(tip(900'000, "INR", TipStatus::Pending))), std::nullopt);
  c.big_gift_value = 500;
  EXPECT_EQ(text_of(c, live(kind::PlatformGift{named("K"), PlatformValue{ValueUnit{ValueUnit::Kind::Kicks, {}}, 500}, {}})),
            "K sent 500 KICKs");
  // A default ValueUnit counts as bits, hence "cheered" where the KICKs above were "sent".
  EXPECT_EQ(text_of(c, live(kind::PlatformGift{named("B"), PlatformValue{ValueUnit{}, 500}, {}})), "B cheered 500 bits");
  // USD is the main currency here, so the full threshold of 1000 applies, and 100,000 cents just
  // meet it.
  const auto sc = detect_big_moment(c, "USD", live(kind::PaidMessage{named("Arjun"), Money{100'000, "USD"},
                                                                        Content{"hi", {}}, {}}, Platform::Youtube), false);
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->text, "Arjun sent a Super Chat of $1,000");
  EXPECT_EQ(sc->message, "hi");
  EXPECT_EQ(sc->platform, Platform::Youtube);
  EXPECT_EQ(sc->kind, BigMomentKind::PaidMessage);
}

TEST(BigMoments, MarkerKinds) {
  // big_tip and raid_viewers keep their defaults, so the 1,000,000 rupees and the 40 viewers below
  // must reach those.
  MomentsConfig c;
  c.big_gift_value = 1;
  c.big_sub_gift = 1;
  struct Case {
    Event event;
    MomentKind kind;
  };
  const Case cases[] = {
      {live(tip(100'000'000, "INR")), MomentKind::Tip},
      {live(kind::PaidMessage{named("A"), Money{100'000'000, "INR"}, {}, {}}, Platform::Youtube),
       MomentKind::Superchat},
      {live(kind::PlatformGift{named("B"), PlatformValue{ValueUnit{}, 500}, {}}), MomentKind::Bits},
      {live(kind::PlatformGift{named("K"), PlatformValue{ValueUnit{ValueUnit::Kind::Kicks, {}}, 500}, {}},
            Platform::Kick),
       MomentKind::Gift},
      {live(kind::GiftBatch{named("G"), Tier{tier::Tier1{}}, 5}), MomentKind::Gift},
      {live(kind::Raid{named("R"), 40}), MomentKind::Raid},
  };
  // Each event goes through detection first, so the marker kind is taken from a real BigMoment and
  // not from one built by hand.
  for (const auto& c2 : cases) {
    const auto m = detect_big_moment(c, "INR", c2.event, false);
    ASSERT_TRUE(m) << event_kind_name(c2.event.kind);
    EXPECT_EQ(moment_marker_kind(*m, c2.event), c2.kind) << event_kind_name(c2.event.kind);
  }
}

TEST(BigMoments, FirstChatAndOrigins) {
  MomentsConfig c;
  // The line feed in the text must come out as a space in the moment's message.
  const Event chat = live(kind::ChatMessage{named("Newbie"), Content{"hello\nall", {}}, {}, false});
  auto m = detect_big_moment(c, "INR", chat, true);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text, "Newbie is chatting for the first time");
  EXPECT_EQ(m->message, "hello all");
  EXPECT_FALSE(m->notable);
  EXPECT_EQ(detect_big_moment(c, "INR", chat, false), std::nullopt);
  Event shared = chat;
  // An empty ChannelRef is enough, because only its presence is tested.
  shared.channel = ChannelRef{};
  EXPECT_EQ(detect_big_moment(c, "INR", shared, true), std::nullopt);
  const Event own = live(kind::ChatMessage{named("Me", role::BROADCASTER), Content{"hi", {}}, {}, false});
  EXPECT_EQ(detect_big_moment(c, "INR", own, true), std::nullopt);
  for (EventOrigin o : {EventOrigin::Backfill, EventOrigin::Replay, EventOrigin::Test}) {
    // The raid is larger than the one of 40 that passes under the same defaults, so only the
    // origin can stop it.
    Event e = live(kind::Raid{named("Cap"), 500});
    e.origin = o;
    EXPECT_EQ(detect_big_moment(c, "INR", e, false), std::nullopt);
  }
}

TEST(BigMoments, MessageText) {
  // 120 + 1 + 129 makes 250 characters. The 199 kept are 120 a's, the line feed turned into a
  // space, and 78 b's.
  std::string long_text = std::string(120, 'a') + "\n" + std::string(129, 'b');
  const std::string t = moment_message_text(long_text);
  EXPECT_EQ(t, std::string(120, 'a') + " " + std::string(78, 'b') + "\u2026");
  EXPECT_EQ(moment_message_text("  hi\t "), "hi");
  EXPECT_EQ(moment_message_text(std::string(200, 'x')), std::string(200, 'x'));
}

}  // namespace
}  // namespace corvalith::core
