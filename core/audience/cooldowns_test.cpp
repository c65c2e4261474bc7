/*
 * Exercises the cooldown table, the chatter table, the advice list, the spike detector and the
 * watch-time payout. Times are passed in as plain numbers, so the tests sit exactly on the limits
 * without waiting. Within a test the calls build on the same state, so their order matters.
 */
#include "core/audience/cooldowns.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/audience/chat_spikes.hpp"

namespace corvalith::core {
namespace {

TEST(Cooldowns, PerKeyAndBounded) {
  CooldownTable t;
  EXPECT_TRUE(cooldown_try(t, "!clip:*", 20, 1000));
  // The use at 1000 blocks the key until 21000: at 20999 only 19999 ms have passed, and a refused
  // use does not restart the window.
  EXPECT_FALSE(cooldown_try(t, "!clip:*", 20, 20999));
  EXPECT_TRUE(cooldown_try(t, "voice:clip", 20, 20999));
  EXPECT_TRUE(cooldown_try(t, "!clip:*", 20, 21000));
  // With no cooldown, 0 ms elapsed is not below a window of 0, so the same instant is accepted
  // twice.
  EXPECT_TRUE(cooldown_try(t, "zero", 0, 5));
  EXPECT_TRUE(cooldown_try(t, "zero", 0, 5));

  CooldownTable expired;
  // Five keys have expired by time 100. Removing them leaves 19,995, already below the bound, so
  // the halving step is skipped and the new key makes 19,996.
  for (int i = 0; i < 20000; ++i) expired["k" + std::to_string(i)] = {0, i < 5 ? 10 : 1'000'000};
  EXPECT_TRUE(cooldown_try(expired, "new", 20, 100));
  EXPECT_EQ(expired.size(), 19996u);

  CooldownTable live;
  // Nothing has expired here, so the last uses 0 to 19,999 are halved. The median is 10,000 and
  // goes with everything older.
  for (int i = 0; i < 20000; ++i) live["k" + std::to_string(i)] = {i, 1'000'000};
  EXPECT_TRUE(cooldown_try(live, "new", 20, 100));
  EXPECT_EQ(live.size(), 10000u);  // 9,999 keys newer than the median, and the new one
  EXPECT_FALSE(live.contains("k10000"));
  EXPECT_TRUE(live.contains("k10001"));

  CooldownTable far;
  const auto max = std::numeric_limits<std::int64_t>::max();
  EXPECT_TRUE(cooldown_try(far, "k", UINT32_MAX, max - 10));
  // The sum would overflow, so it stops at the maximum; the next use is only 10 ms later and is
  // refused.
  EXPECT_EQ(far["k"].until, max);
  EXPECT_FALSE(cooldown_try(far, "k", UINT32_MAX, max));
}

Actor chatter(std::string id, std::string name, std::uint16_t roles = 0) {
  Actor a;
  a.id = std::move(id);
  a.display_name = std::move(name);
  a.roles = roles;
  return a;
}

TEST(ActiveChatters, WhoCounts) {
  ActiveChatters t;
  Actor anonymous = chatter("9", "Someone");
  anonymous.anonymous = true;
  Actor no_id = chatter("", "Ann");
  no_id.id.reset();
  // The last actor shows that a known bot name is recognized despite the spaces and the @.
  for (const Actor& a : {chatter("1", "Boss", role::BROADCASTER), chatter("2", "Botty", role::BOT), anonymous, no_id,
                         chatter("3", " @Nightbot ")}) {
    note_active_chatter(t, a);
  }
  EXPECT_TRUE(t.empty());
  note_active_chatter(t, chatter("5", "Ann"));
  note_active_chatter(t, chatter("5", "Ann B"));
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t.begin()->second.display_name, "Ann B");

  ActiveChatters full;
  for (int i = 0; i < 50000; ++i) full[{Platform::Twitch, std::to_string(i)}] = chatter(std::to_string(i), "v");
  note_active_chatter(full, chatter("7", "fresh"));
  note_active_chatter(full, chatter("new", "newcomer"));
  EXPECT_EQ(full.size(), 50000u);
  // The brackets would insert a missing key, so the size is checked first.
  EXPECT_EQ((full[{Platform::Twitch, "7"}].display_name), "fresh");

  AdviceList advice;
  push_advice(advice, "dropped", "warn", "a", "h");
  push_advice(advice, "encoder", "error", "b", "h");
  push_advice(advice, "render", "warn", "c", "h");
  EXPECT_EQ(advice[0].code, "dropped");
  EXPECT_EQ(advice[2].message, "c");
}

TEST(ChatSpikes, Detection) {
  ChatSpikeState s;
  // Fast chat without a minute of history is no spike.
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(record_chat_message(s, 200 * i, 3, 5).spike);

  ChatSpikeState st;
  // This single message supplies the history. At 70004 the span is 15 and the baseline 1 / 9 * 6,
  // about 0.67, is raised to 1, so five recent messages meet both the minimum of 5 and the factor
  // of 3.
  record_chat_message(st, 0, 3, 5);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(record_chat_message(st, 70000 + i, 3, 5).spike);
  EXPECT_EQ(record_chat_message(st, 70004, 3, 5), (ChatSpike{true, 5}));
  // The fifth message passes the other conditions: six older messages over 27 buckets give a
  // baseline of 1.33, which asks for 4.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(record_chat_message(st, 160000 + i, 3, 5).spike);  // within two minutes
  auto before = st.buckets.size();
  EXPECT_EQ(record_chat_message(st, 100, 3, 5), (ChatSpike{false, 0}));
  EXPECT_EQ(st.buckets.size(), before);

  ChatSpikeState old;
  for (int i = 0; i < 50; ++i) record_chat_message(old, i, 3, 5);  // a burst long ago
  // This is bucket 60, exactly 60 after the burst, so the old bucket is dropped.
  record_chat_message(old, 300000, 3, 5);
  EXPECT_EQ(old.buckets.size(), 1u);
}

TEST(ChatSpikes, WatchTimePayouts) {
  WatchTimeState w;
  LoyaltyConfig loyalty;
  loyalty.interval_min = 10;
  EXPECT_TRUE(take_watch_time_payout(w, loyalty, true, 0).empty());
  note_active_chatter(w.chatters, chatter("1", "Ann"));
  // 599999 ms counts as 599 whole seconds, one short of the interval.
  EXPECT_TRUE(take_watch_time_payout(w, loyalty, true, 599999).empty());
  auto paid = take_watch_time_payout(w, loyalty, true, 600000);
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_TRUE(w.chatters.empty());

  loyalty.interval_min = 0;  // counts as one minute
  note_active_chatter(w.chatters, chatter("2", "Bo"));
  EXPECT_EQ(take_watch_time_payout(w, loyalty, true, 660000).size(), 1u);

  note_active_chatter(w.chatters, chatter("3", "Cy"));
  // Going offline discards the unpaid chatters and the payout time, so the next live call starts a
  // new interval.
  EXPECT_TRUE(take_watch_time_payout(w, loyalty, false, 700000).empty());
  EXPECT_TRUE(w.chatters.empty());
  EXPECT_FALSE(w.last_paid_at);
  loyalty.enabled = false;
  note_active_chatter(w.chatters, chatter("4", "Di"));
  EXPECT_TRUE(take_watch_time_payout(w, loyalty, true, 9'000'000).empty());
  EXPECT_TRUE(w.chatters.empty());
}

}  // namespace
}  // namespace corvalith::core
