/*
 * Pins the numbers and keys derived from events: amounts with and without a currency, the speech
 * threshold, the size factor and the duplicate key. The last test rebuilds a fingerprint byte by
 * byte, so a change to the order or framing of the hashed fields fails here.
 */
#include <gtest/gtest.h>

#include "core/alerts/choice/event_measures.hpp"

namespace corvalith::core {
namespace {

Event tip(std::int64_t minor, std::string currency, TipStatus status = TipStatus::Captured) {
  Event e;
  e.kind = kind::Tip{Actor{}, Money{minor, std::move(currency)}, std::nullopt, TipProvider::Razorpay, "ref", status};
  return e;
}

Event gifts(std::uint32_t n) {
  Event e;
  e.kind = kind::GiftBatch{Actor{}, Tier{tier::Tier1{}}, n};
  return e;
}

TEST(EventMeasures, Amounts) {
  EXPECT_DOUBLE_EQ(*event_amount(tip(1999, "USD")), 19.99);
  EXPECT_DOUBLE_EQ(*event_amount(tip(1999, "USD"), "usd"), 19.99);
  EXPECT_EQ(event_amount(tip(1999, "USD"), "EUR"), std::nullopt);
  Event raid;
  raid.kind = kind::Raid{Actor{}, 42};
  EXPECT_EQ(event_amount(raid), 42.0);
  // A raid has viewers but no currency, so naming one yields none, not 42.
  EXPECT_EQ(event_amount(raid, "USD"), std::nullopt);
  EXPECT_EQ(event_amount(gifts(5)), 5.0);
  Event follow;
  follow.kind = kind::Follow{};
  EXPECT_EQ(event_amount(follow), std::nullopt);
}

TEST(EventMeasures, SpeechGate) {
  const Tts on{true, 5.0};
  // One cent under the minimum is refused; exactly 5.00 is allowed.
  EXPECT_FALSE(tts_reads_event(on, tip(499, "USD")));
  EXPECT_TRUE(tts_reads_event(on, tip(500, "USD")));
  Event follow;
  follow.kind = kind::Follow{};
  // A follow has no amount, so even a huge minimum does not silence it.
  EXPECT_TRUE(tts_reads_event(Tts{true, 1e9}, follow));
  EXPECT_FALSE(tts_reads_event(Tts{false, 0}, follow));
}

TEST(EventMeasures, Intensity) {
  struct Case { Event e; float want; };
  // 5000 gifts are 1000 times the reference, which works out at 2.5 and is capped at 2.0. Zero
  // gifts and a negative tip give 1.0, not the lower bound.
  const Case kCases[] = {
      {gifts(5), 1.0f},   {gifts(50), 1.5f},        {gifts(0), 1.0f},          {gifts(5000), 2.0f},
      {tip(50, "USD"), 0.6f},  {tip(5000, "USD"), 1.5f}, {tip(-500, "USD"), 1.0f},
      // jpy in lower case has two places (so 7.00) but the upper-cased
      // reference of 700: a hundredth, held at 0.6.
      {tip(700, "jpy"), 0.6f},
  };
  for (const auto& c : kCases) EXPECT_FLOAT_EQ(alert_intensity(c.e), c.want);
  Event follow;
  follow.kind = kind::Follow{};
  EXPECT_EQ(alert_intensity(follow), 1.0f);
}

TEST(EventMeasures, DedupKeys) {
  Event a;
  a.platform = Platform::Kick;
  a.occurred_at = 1'700'000'000'123;
  a.kind = kind::Follow{Actor{Platform::Kick, std::string("7"), std::string("ann"), "Ann"}};
  Event b = a;
  // Same second as 123 ms, so the keys agree; one millisecond more starts the next second.
  b.occurred_at = 1'700'000'000'999;
  EXPECT_EQ(event_dedup_key(a), event_dedup_key(b));
  b.occurred_at = 1'700'000'001'000;
  EXPECT_NE(event_dedup_key(a), event_dedup_key(b));
  b = a;
  b.platform = Platform::Twitch;
  EXPECT_NE(event_dedup_key(a), event_dedup_key(b));

  a.source_id = "abc";
  EXPECT_EQ(event_dedup_key(a), (EventDedupKey{std::string("abc"), Platform::Kick}));
  a.source_id = "";
  EXPECT_TRUE(std::holds_alternative<std::uint64_t>(event_dedup_key(a).id));

  // The fingerprint over the fixed byte framing: kind, 0xFF, id, 0xFF,
  // login, 0xFF, seconds (8 bytes little-endian), 0xFF.
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto feed = [&](std::uint8_t byte) { h = (h ^ byte) * 0x100000001b3ull; };
  // The literals are split because a hex escape takes in all hex digits after it: "\xff7" and
  // "\xffa" would be read as one longer escape.
  for (char c : std::string_view("follow\xff" "7\xff" "ann\xff")) feed(static_cast<std::uint8_t>(c));
  const std::int64_t secs = 1'700'000'000;
  for (int i = 0; i < 8; ++i) feed(static_cast<std::uint8_t>(static_cast<std::uint64_t>(secs) >> (8 * i)));
  feed(0xFF);
  // The platform is not part of the hash; it stands beside it in the key.
  EXPECT_EQ(event_dedup_key(a), (EventDedupKey{h, Platform::Kick}));
}

}  // namespace
}  // namespace corvalith::core
