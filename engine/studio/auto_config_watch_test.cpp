/*
 * Drives the watch with made-up samples and times, so minutes pass without sleeping. The cases
 * cover the dropped-frame limit, restarted counters, the confirm deadline on and off air, the
 * start of the on-air minute and the reading of the statistics.
 */
#include "engine/studio/auto_config_watch.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

// A fresh unconfirmed configuration with 30 s to confirm and a 60 s watch; ticks are given as
// seconds since the apply.
struct Watch {
  SteadyTime t0 = std::chrono::steady_clock::now();
  PendingAutoConfig p;
  Watch() {
    p.applied_at = t0;
    p.confirm_deadline = t0 + 30s;
    p.watch_duration = 60s;
  }
  WatchStep at(std::chrono::seconds s, WatchSample sample) { return watch_tick(p, sample, t0 + s); }
};

// Takes skipped frames first, while WatchSample holds lagged before skipped.
WatchSample on_air(std::uint64_t skipped, std::uint64_t lagged = 0) { return {true, lagged, skipped}; }
const WatchSample kOff{};

TEST(AutoConfigWatch, FiveSkippedFramesInTheFirstMinuteOfferARollbackOnceOffAir) {
  Watch w;
  EXPECT_EQ(w.at(1s, on_air(100)), WatchStep::Wait);  // the baseline
  EXPECT_EQ(w.at(2s, on_air(104, 3)), WatchStep::Wait);
  // 104 - 100 = 4, which is still within the limit.
  EXPECT_EQ(w.p.first_minute_drops, 4U);
  EXPECT_EQ(w.p.first_minute_lags, 3U);
  EXPECT_FALSE(w.p.offer_reason) << "four give no offer";
  EXPECT_EQ(w.at(3s, on_air(105)), WatchStep::Wait);
  EXPECT_EQ(w.p.offer_reason,
            "First minute dropped 5 encoder-skipped frames. Undo to restore your previous settings, or Keep.");
  EXPECT_FALSE(w.p.rollback_offered) << "never while live";
  EXPECT_EQ(w.at(4s, kOff), WatchStep::Offer);
  EXPECT_TRUE(w.p.rollback_offered);
  EXPECT_EQ(w.p.rollback_trigger, studio::RollbackTrigger::DroppedFrames);
  // At 40 s the 30 s deadline has passed, yet the shown offer rules out a timeout rollback.
  EXPECT_EQ(w.at(40s, kOff), WatchStep::End) << "an offer shown waits for Keep or Undo, never a timeout";
}

TEST(AutoConfigWatch, ACounterThatStartedAgainCountsWholeAndOnlyInsideTheMinute) {
  Watch w;
  // Kept from the start, so the confirm deadline plays no part in this case.
  w.p.confirmed = true;
  (void)w.at(1s, on_air(50));
  (void)w.at(2s, on_air(3));  // the output restarted
  EXPECT_EQ(w.p.first_minute_drops, 3U);
  (void)w.at(61s, on_air(30));  // past the minute
  // The minute began at 1 s and ends at 61 s exactly, so the rise from 3 to 30 isn't counted.
  EXPECT_EQ(w.p.first_minute_drops, 3U);
  EXPECT_EQ(w.at(62s, on_air(30)), WatchStep::EndOfWatch);
}

TEST(AutoConfigWatch, NoKeepInTimeRollsBackOffAirAndOnlyOffersWhileLive) {
  Watch off;
  EXPECT_EQ(off.at(29s, kOff), WatchStep::Wait);
  // The deadline itself already counts as too late.
  EXPECT_EQ(off.at(30s, kOff), WatchStep::TimeoutRollback);

  Watch live;
  (void)live.at(1s, on_air(0));
  // The tick still answers Wait, and the missed deadline shows only in the prepared offer.
  EXPECT_EQ(live.at(31s, on_air(0)), WatchStep::Wait);
  EXPECT_EQ(live.p.offer_trigger, studio::RollbackTrigger::Timeout);
  EXPECT_EQ(live.at(32s, kOff), WatchStep::Offer);
  EXPECT_EQ(live.p.rollback_reason, kTimeoutOfferReason);
}

TEST(AutoConfigWatch, KeptBeforeGoingOnAirWaitsForItsMinuteOnAir) {
  Watch w;
  w.p.confirmed = true;
  // Long past both time limits, but without an on-air tick there is no watch deadline to reach.
  EXPECT_EQ(w.at(100s, kOff), WatchStep::Wait);
  (void)w.at(101s, on_air(0));
  EXPECT_EQ(w.at(150s, on_air(0)), WatchStep::Wait);
  // On air from 101 s, so the minute is over at 161 s.
  EXPECT_EQ(w.at(161s, on_air(0)), WatchStep::EndOfWatch);
}

TEST(AutoConfigWatch, OnAirIsAnyOfTheFourOutputs) {
  EXPECT_FALSE(watch_sample_of(std::nullopt).on_air);
  EXPECT_FALSE(watch_sample_of(json::parse_value(R"({"stream":{"active":false}})").value()).on_air);
  const auto s = watch_sample_of(
      json::parse_value(R"({"light_stream":{"active":true},"engine":{"lagged":7,"skipped":"x"}})").value());
  EXPECT_TRUE(s.on_air);
  EXPECT_EQ(s.lagged, 7U);
  // The text "x" isn't an unsigned number and reads as 0.
  EXPECT_EQ(s.skipped, 0U);
}

}  // namespace
}  // namespace corvalith::engine
