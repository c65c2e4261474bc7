/*
 * Drives the health calculations with made-up times and rates: smoothing the upload rate, pausing
 * destinations and moving a slow route to a lighter stream. The smoother, the protection and the
 * route watch each keep their state in an object the caller passes in, so a call depends on those
 * before it. Slow and calm ticks are counted per call, while pauses and holds end by the time
 * passed in, which is why many calls can share one time.
 */
#include <gtest/gtest.h>

#include "golive/health/rate_smoother.hpp"
#include "golive/health/route_watch.hpp"
#include "golive/health/upload_protection.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// A fixed start, so no result depends on the real clock.
const Clock::time_point t0 = Clock::time_point{} + 1000s;

TEST(SmoothUploadRate, CappedUntilTheWindowCoversTenSecondsThenHeldWithHysteresis) {
  RateSmoother s;
  EXPECT_EQ(smooth_upload_rate(s, t0, 3000, 2500), 2500U) << "a first reading is capped";
  std::uint32_t r = 0;
  int second = 1;
  for (; second <= 10; ++second) r = smooth_upload_rate(s, t0 + std::chrono::seconds(second), 3000, 2500);
  EXPECT_EQ(r, 3000U) << "10 s at 3,000 (more than 400 above the ceiling): held";
  // Twenty readings at one rate push the 3,000s out of the mean. 2,750 is less than 400 above the
  // ceiling, so it would not start a hold but is enough to keep one.
  for (; second <= 30; ++second) r = smooth_upload_rate(s, t0 + std::chrono::seconds(second), 2750, 2500);
  EXPECT_EQ(r, 2750U) << "while the mean stays above 2,700 it follows the mean";
  for (; second <= 50; ++second) r = smooth_upload_rate(s, t0 + std::chrono::seconds(second), 2700, 2500);
  EXPECT_EQ(r, 2500U) << "at 2,700 or less the hold ends";
  EXPECT_EQ(smooth_upload_rate(s, t0 + 51s, 0, 2500), 0U);
  EXPECT_EQ(smooth_upload_rate(s, t0 + 52s, 3000, 2500), 2500U) << "a zero starts over";
}

TEST(SmoothUploadRate, AGapWeighsAtMostThreeSecondsAndTimeNeverGoesBack) {
  RateSmoother s;
  (void)smooth_upload_rate(s, t0, 1000, 10000);
  // A value counts for the time up to the next reading, here cut from 60 s to 3 s, and the newest
  // has lasted no time yet. One second later the mean is (3 × 1,000 + 1 × 4,000) / 4 = 1,750.
  EXPECT_EQ(smooth_upload_rate(s, t0 + 60s, 4000, 10000), 1000U) << "only the older value has weight yet";
  EXPECT_EQ(smooth_upload_rate(s, t0 + 61s, 4000, 10000), 1750U) << "3 s at 1,000 and 1 s at 4,000";
  (void)smooth_upload_rate(s, t0 + 30s, 9000, 10000);
  EXPECT_EQ(s.window.back().kbps, 9000U) << "a clock step back replaces the newest sample";
  EXPECT_EQ(s.window.back().at, t0 + 61s);
}

DestinationSample sample(std::string id, std::uint32_t kbps, std::uint32_t expected = 6000, std::uint64_t dropped = 0,
                         std::uint64_t live_ms = 60000) {
  // The struct wants dropped and live_ms before the two rates, unlike the parameters, so the order
  // here must not be "tidied" to match them.
  return {std::move(id), dropped, live_ms, kbps, expected};
}

TEST(ProtectStep, PausesFromTheBackAndBringsBackFromTheFront) {
  Rules rules;
  auto p = new_upload_protection(rules);
  const std::vector<std::string> candidates{"a", "b", "c"};
  std::vector<DestinationSample> slow{sample("a", 1000), sample("b", 1000), sample("c", 1000)};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(protect_step(p, t0, slow, candidates), ProtectAction(protect_action::Nothing{}));
  EXPECT_EQ(protect_step(p, t0, slow, candidates), ProtectAction(protect_action::Pause{"c"})) << "trouble_s 4";
  EXPECT_EQ(p.paused.back().resume_at, t0 + 60s);
  // c sends nothing while paused, so it has no sample. The limit is 70 % of 6,000 = 4,200: the
  // first tick averages 8,000 / 3 = 2,666 and is still slow, the second 13,000 / 3 = 4,333 and is
  // calm, so the eleventh call is the tenth calm one.
  std::vector<DestinationSample> calm{sample("a", 6000), sample("b", 6000)};
  // The windows of three samples keep one tick slow (1,000, 1,000, 6,000); then ten calm ticks.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(protect_step(p, t0 + 61s, calm, candidates), ProtectAction(protect_action::Nothing{}));
  EXPECT_EQ(protect_step(p, t0 + 61s, calm, candidates), ProtectAction(protect_action::Resume{"c"}));
  EXPECT_EQ(p.next_pause, 120s) << "pauses double";
  EXPECT_TRUE(p.paused.empty());
}

TEST(ProtectStep, OneDestinationIsNeverPausedAndUnknownBitratesCountNothing) {
  auto p = new_upload_protection(Rules{});
  const std::vector<std::string> candidates{"a"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(protect_step(p, t0, std::vector{sample("a", 1)}, candidates), ProtectAction(protect_action::Nothing{}));
  auto q = new_upload_protection(Rules{});
  const std::vector<std::string> two{"a", "b"};
  const std::vector<DestinationSample> slow{sample("a", 1), sample("b", 1)};
  // One tick short of a pause, so the slow tick after the one without bitrates shows that the
  // count was kept.
  for (int i = 0; i < 3; ++i) (void)protect_step(q, t0, slow, two);
  (void)protect_step(q, t0, std::vector{sample("a", 1, 0), sample("b", 1, 0)}, two);
  EXPECT_EQ(q.slow_ticks, 3U) << "a tick without expected bitrates leaves the counters";
  EXPECT_EQ(protect_step(q, t0, slow, two), ProtectAction(protect_action::Pause{"b"}));
}

TEST(ProtectStep, TheSlowLimitMustExceedTheIntegerAverage) {
  auto p = new_upload_protection(Rules{});  // 70 % of 6,000 is 4,200
  const std::vector<std::string> c{"a", "b"};
  // (4,500 + 4,000 + 4,100) / 3 = 4,200 equals the limit and is calm; one less in the last reading
  // gives 12,599 / 3 = 4,199 in whole numbers.
  for (auto kbps : {4500U, 4000U, 4100U}) (void)protect_step(p, t0, std::vector{sample("a", kbps), sample("b", 6000)}, c);
  EXPECT_EQ(p.calm_ticks, 3U) << "average 4,200 is not slow";
  auto q = new_upload_protection(Rules{});
  for (auto kbps : {4500U, 4000U, 4099U}) (void)protect_step(q, t0, std::vector{sample("a", kbps), sample("b", 6000)}, c);
  EXPECT_EQ(q.slow_ticks, 1U) << "average 4,199 is";
  Rules capped;
  // Doubling 600 would give 1,200; max_pause_s holds it at 700.
  capped.first_pause_s = 600;
  capped.max_pause_s = 700;
  auto r = new_upload_protection(capped);
  for (int i = 0; i < 4; ++i) (void)protect_step(r, t0, std::vector{sample("a", 1), sample("b", 1)}, c);
  EXPECT_EQ(r.next_pause, 700s);
}

TEST(RouteStep, OneSlowRouteMovesToTheLighterStreamWithDoublingHolds) {
  RouteWatch w;
  std::vector<RouteAction> got;
  // 3,999 × 100 = 399,900 is below 5,000 × 80 = 400,000, so a is slow while b runs at full rate.
  // got ends up with the actions of the sixth tick.
  for (int i = 0; i < 6; ++i) got = route_step(w, t0, std::vector{sample("a", 3999, 5000), sample("b", 5000, 5000)}, 80);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0], RouteAction(route_action::TakeLighter{"a", 120s}));
  EXPECT_TRUE(route_on_lighter(w, "a"));
  got = route_step(w, t0 + 120s, std::vector{sample("a", 3999, 5000), sample("b", 5000, 5000)}, 80);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], RouteAction(route_action::TryFull{"a"}));
  EXPECT_EQ(w.strikes.at("a").count, 1U) << "eligible again in the same tick";
  // Five more ticks join the strike counted at t0 + 120 s to make six again.
  for (int i = 0; i < 5; ++i) got = route_step(w, t0 + 121s, std::vector{sample("a", 3999, 5000), sample("b", 5000, 5000)}, 80);
  EXPECT_EQ(got.back(), RouteAction(route_action::TakeLighter{"a", 240s})) << "back within 300 s: twice the hold";
}

TEST(RouteStep, AllSlowTogetherIsTheUploadNotTheRoute) {
  RouteWatch w;
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(route_step(w, t0, std::vector{sample("a", 100, 5000), sample("b", 100, 5000)}, 80).empty());
  }
  EXPECT_EQ(w.strikes.at("a").count, 0U);
  RouteWatch single;
  std::vector<RouteAction> got;
  for (int i = 0; i < 6; ++i) got = route_step(single, t0, std::vector{sample("a", 4000, 5000, 0, 5000)}, 80);
  EXPECT_TRUE(got.empty()) << "4,000 × 100 equals 5,000 × 80: not slow";
  for (int i = 0; i < 6; ++i) got = route_step(single, t0, std::vector{sample("a", 1, 5000, 0, 4999)}, 80);
  EXPECT_TRUE(got.empty()) << "4,999 ms live is not eligible";
  EXPECT_TRUE(route_step(single, t0, std::vector{sample("a", 1, 0, 9)}, 80).empty());
}

TEST(FilterBelowShare, GrownCountsOrTooLittle) {
  // a is one point under the share; b is exactly on it, which is not below. c has its full share,
  // but its count grew from 4 to 5. d grew too, from 1 to 9, yet with 0 of 0 it is left out.
  const std::vector<ShareRecord> r{{"a", 0, 79, 100}, {"b", 0, 80, 100}, {"c", 5, 100, 100}, {"d", 9, 0, 0}};
  const std::map<std::string, std::uint64_t, std::less<>> remembered{{"c", 4}, {"d", 1}};
  EXPECT_EQ(filter_below_share(r, 80, remembered), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace corvalith::golive
