/*
 * Drives the label state with made-up events at fixed times and checks the tallies, months and
 * trains it ends up with. Most cases start from an empty UTC month and pass the clock in by hand,
 * so the time an event happened and the time it is tallied can differ. The last test reads the
 * state back through label_values, one row per source.
 */
#include "core/labels/stream_labels.hpp"

#include <gtest/gtest.h>

#include "core/labels/label_values.hpp"

namespace corvalith::core {
namespace {

constexpr std::int64_t kMarch31At14Utc = 1711893600000;    // 23:00 in Tokyo
constexpr std::int64_t kMarch31At1530Utc = 1711899000000;  // 00:30 on 1 April in Tokyo
constexpr std::int64_t kMarch1Utc = 1709251200000;
constexpr std::int64_t kFebruary15Utc = 1707955200000;

// Fields not set here keep their defaults, among them seq and origin; tests that need a log
// position or a test origin set those afterwards.
Event at(EventKind k, std::int64_t occurred_at, std::optional<std::string> source = std::nullopt) {
  Event e;
  e.kind = std::move(k);
  e.occurred_at = occurred_at;
  e.source_id = std::move(source);
  return e;
}

// A follow gets no source id, so no reversal can name it.
Event follow(std::string name, std::int64_t when) { return at(kind::Follow{actor_with_name(Platform::Twitch, name)}, when); }

// The amount is in US cents, and the source is the id by which a later reversal names this tip.
Event tip(std::string name, std::int64_t minor, std::string source, std::int64_t when) {
  return at(kind::Tip{actor_with_name(Platform::Tips, name), Money{minor, "USD"}, std::nullopt, TipProvider::Stripe, "r",
                      TipStatus::Captured},
            when, std::move(source));
}

Event reversal(std::string of, std::int64_t when) {
  return at(kind::Reversal{std::move(of), ReversalReason::Refund}, when, "rev-" + of);
}

// Without further arguments the label's months run in UTC, the zone that with_utc_month fills.
LabelOptions source(LabelSource s, std::int32_t offset = 0, std::optional<std::string> zone = std::nullopt) {
  LabelOptions o;
  o.source = s;
  o.timezone_offset_min = offset;
  o.timezone = std::move(zone);
  return o;
}

// A state holding this month at UTC, loaded empty.
StreamLabelState with_utc_month(std::int64_t now) {
  StreamLabelState s;
  const ZoneKey utc{std::int32_t{0}};
  // Nothing is buffered in a new state, so the fill replays nothing and the month starts at zero.
  fill_month_stats(s, utc, zone_month(utc, now), {}, 0);
  return s;
}

TEST(StreamLabels, ATestEventChangesNothing) {
  auto s = with_utc_month(kMarch31At14Utc);
  auto e = follow("Tester", kMarch31At14Utc);
  e.origin = EventOrigin::Test;
  tally_label_event(s, e, kMarch31At14Utc);
  EXPECT_FALSE(s.latest.latest_follower);
  EXPECT_EQ(s.session.follows, 0U);
  EXPECT_EQ(s.all_time.follows, 0U);
  EXPECT_EQ(s.months.begin()->second.totals.follows, 0U);
  // Not even the default train is made, because a test event is turned away before every other
  // step.
  EXPECT_TRUE(s.trains.empty());
}

TEST(StreamLabels, TheMonthTakesItsOwnEventsAndEveryReversal) {
  auto s = with_utc_month(kMarch31At14Utc);
  tally_label_event(s, tip("Asha", 500, "t1", kFebruary15Utc), kMarch31At14Utc);  // last month's tip
  tally_label_event(s, follow("Old", kFebruary15Utc), kMarch31At14Utc);
  // This follow falls on the very first moment of March, which the window includes.
  tally_label_event(s, follow("New", kMarch1Utc), kMarch31At14Utc);
  const auto& month = s.months.begin()->second.totals;
  EXPECT_EQ(month.follows, 1U);
  EXPECT_TRUE(month.tips.empty());
  EXPECT_EQ(s.all_time.follows, 2U);
  ASSERT_EQ(s.all_time.tips.size(), 1U);

  // March never held the February tip, yet it records the reversed id. All-time loses the tip, and
  // the latest tip goes with it, while the latest follower stays.
  tally_label_event(s, reversal("t1", kMarch31At14Utc), kMarch31At14Utc);
  EXPECT_TRUE(s.months.begin()->second.totals.reversed_ids.contains("t1")) << "whatever the tip's own time";
  EXPECT_TRUE(s.all_time.tips.empty());
  EXPECT_FALSE(s.latest.latest_tip) << "no tip remains";
  EXPECT_EQ(s.latest.latest_follower, "New");
}

TEST(StreamLabels, AnEventWithNoTrainMakesTheDefaultOne) {
  StreamLabelState s;
  tally_label_event(s, follow("A", kMarch1Utc), kMarch1Utc);
  ASSERT_EQ(s.trains.size(), 1U);
  // The default settings are spelled out, so a change to them shows up here.
  EXPECT_EQ(s.trains[0].first, (TrainConfig{120, 15, 300, 3}));
  // One event against a threshold of 3 leaves the train warming up with a count of 1.
  EXPECT_EQ(label_values_at(s.trains[0].second, kMarch1Utc).warmup_count, 1U);
}

TEST(StreamLabels, ANewMonthEastOfUtcDropsOnlyThatZone) {
  auto s = with_utc_month(kMarch31At14Utc);
  const ZoneKey tokyo{std::string("Asia/Tokyo")};
  fill_month_stats(s, tokyo, zone_month(tokyo, kMarch31At14Utc), {}, 0);
  // At the first moment both zones are in March. Ninety minutes later Tokyo is in April and UTC is
  // not, so one month goes and one stays.
  EXPECT_FALSE(roll_label_months(s, kMarch31At14Utc));
  EXPECT_TRUE(roll_label_months(s, kMarch31At1530Utc));
  ASSERT_EQ(s.months.size(), 1U);
  EXPECT_EQ(s.months.begin()->first, ZoneKey{std::int32_t{0}});

  // An event that comes first drops a stale month just the same.
  fill_month_stats(s, tokyo, zone_month(tokyo, kMarch31At14Utc), {}, 0);
  // The clock passed to the tally, not the event's kind, makes the Tokyo month go.
  tally_label_event(s, follow("A", kMarch31At1530Utc), kMarch31At1530Utc);
  EXPECT_FALSE(s.months.contains(tokyo));
}

TEST(StreamLabels, ALoadedMonthReplaysOnlyWhatItHadNotSeen) {
  StreamLabelState s;
  // A pending load is what switches the buffering on; no month is held yet.
  s.pending_month_loads = 1;
  auto seen = follow("Seen", kMarch1Utc);
  seen.seq = 10;
  auto late = follow("Late", kMarch1Utc);
  late.seq = 11;
  auto before = follow("Before", kFebruary15Utc);
  before.seq = 12;
  auto refund = reversal("t9", kMarch1Utc);
  refund.seq = 13;
  for (const auto& e : {seen, late, before, refund}) tally_label_event(s, e, kMarch31At14Utc);
  // Buffering does not look at an event's time, so the February follow is kept too and sorted out
  // only by the fill.
  ASSERT_EQ(s.buffered.size(), 4U);

  LabelStats loaded;
  loaded.follows = 1;  // the store counted "Seen"
  const ZoneKey utc{std::int32_t{0}};
  // Seen (10) is not above the mark and is skipped, Late (11) brings the follows to 2, Before (12)
  // lies in February and drops out, and the reversal (13) goes in.
  fill_month_stats(s, utc, zone_month(utc, kMarch31At14Utc), loaded, 10);
  const auto& month = s.months.at(utc).totals;
  EXPECT_EQ(month.follows, 2U);
  EXPECT_TRUE(month.reversed_ids.contains("t9"));
}

TEST(StreamLabels, TheTwentyFifthTrainTakesTheFirstIdleOnesPlace) {
  StreamLabelState s;
  const std::int64_t now = kMarch1Utc;
  // Thresholds 1 to 24 make 24 different settings, which fills the list.
  for (std::uint32_t k = 0; k < kMostTrains; ++k) {
    auto* t = train_for_config(s, TrainConfig{120, 15, 300, k + 1}, now);
    ASSERT_NE(t, nullptr);
    // Every train but the third runs: enough events past its threshold.
    if (k != 2) {
      // Each pass sends k + 2 followers with different names: 2 for threshold 1, 25 for threshold
      // 24.
      for (std::uint32_t n = 0; n <= k + 1; ++n) train_add_event(*t, follow("p" + std::to_string(n), now), now);
    }
  }
  // These settings match no train and the list is full, so the idle train with threshold 3 must
  // go.
  auto* fresh = train_for_config(s, TrainConfig{60, 5, 60, 1}, now);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(s.trains.size(), kMostTrains);
  EXPECT_EQ(find_train(s, TrainConfig{120, 15, 300, 3}), nullptr) << "the idle one made way";
  EXPECT_NE(find_train(s, TrainConfig{120, 15, 300, 1}), nullptr);

  // With a threshold of 1 a single event starts the new train, which leaves no idle one.
  train_add_event(*fresh, follow("x", now), now);
  EXPECT_EQ(train_for_config(s, TrainConfig{60, 5, 60, 2}, now), nullptr) << "all 24 run";
  // Settings that already have a train are found before the limit is looked at, so a full list
  // does not matter.
  EXPECT_EQ(train_for_config(s, TrainConfig{120, 15, 300, 5}, now), find_train(s, TrainConfig{120, 15, 300, 5}));
}

TEST(LabelValues, EachSourceReadsItsPeriod) {
  auto s = with_utc_month(kMarch31At14Utc);
  for (int k = 0; k < 3; ++k) tally_label_event(s, follow("F" + std::to_string(k), kMarch1Utc), kMarch31At14Utc);
  auto bits = at(kind::PlatformGift{actor_with_name(Platform::Twitch, "B"), PlatformValue{ValueUnit{ValueUnit::Kind::Bits, ""}, 1500},
                                    std::nullopt},
                 kMarch1Utc);
  tally_label_event(s, bits, kMarch31At14Utc);
  // Raising all-time alone to 3 + 1500 sets it apart from the session and the month, so reading
  // the wrong period would fail.
  s.all_time.follows += 1500;  // hydrated from the log
  struct Case {
    LabelOptions options;
    std::string want;
  };
  // Only the month at offset 0 is held. The rows at +60 find none, which reads "0" for counts and
  // "" for the top tip.
  const Case cases[] = {
      {source(LabelSource::LatestFollower), "F2"},
      {source(LabelSource::SessionFollows), "3"},
      {source(LabelSource::SessionBits), "1.5K"},
      {source(LabelSource::AlltimeFollows), "1503"},
      {source(LabelSource::MonthlyFollows), "3"},
      {source(LabelSource::MonthlyFollows, 0, "Not/AZone"), "3"},  // an unknown zone is its offset
      {source(LabelSource::MonthlyFollows, 60), "0"},               // no month held for +60
      {source(LabelSource::MonthlyBits, 60), "0"},
      {source(LabelSource::TopTipMonthly, 60), ""},
      {source(LabelSource::SessionTips), "0"},
      {source(LabelSource::ComboTrain), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(label_values(c.options, s, kMarch31At14Utc), c.want) << static_cast<int>(c.options.source);
  }
  // A month held from an earlier month counts as none.
  EXPECT_EQ(label_values(source(LabelSource::MonthlyFollows), s, kMarch31At14Utc + 40LL * 86'400'000), "0");
}

}  // namespace
}  // namespace corvalith::core
