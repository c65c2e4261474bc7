/*
 * Drives RateLimiter with made-up times, so whole windows pass without waiting. The cases share no
 * limiter: each of the first three builds its own, while the last calls the free audit function.
 * Together they pin the rounding of waits, the edge of the window and when old keys are dropped.
 */
#include "server/http/rate_limiter.hpp"

#include <gtest/gtest.h>

namespace corvalith::server {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RateLimiter, CountsHitsInTheWindowAndToldWaitsRoundUp) {
  RateLimiter limiter(120, seconds(60));
  const MonoTime t0{};
  RateDecision last;
  // The 120 hits fall at 0 to 119 ms, so the last one is still allowed and leaves 0.
  for (int k = 0; k < 120; ++k) last = limiter.check("key", t0 + milliseconds(k));
  EXPECT_EQ(last, (RateDecision{false, 120, 0}));
  // 0.8 s after the first hit the oldest leaves in 59.2 s: told 60.
  EXPECT_EQ(limiter.check("key", t0 + milliseconds(800)), (RateDecision{true, 120, 60}));
  // A refused hit is not counted: once the first hit is a window old, one is let in.
  EXPECT_EQ(limiter.check("key", t0 + seconds(60)), (RateDecision{false, 120, 0}));
  RateLimiter two(2, seconds(60));
  (void)two.check("k", t0);
  (void)two.check("k", t0 + seconds(1));
  EXPECT_EQ(two.check("k", t0 + milliseconds(59'700)), (RateDecision{true, 2, 1})) << "0.3 s left is told as 1";
  // Keys are counted apart: the full "key" takes nothing from "other", whose first hit leaves 120
  // - 1 = 119.
  EXPECT_EQ(limiter.check("other", t0).value, 119u);
}

TEST(RateLimiter, LimitZeroAllowsOnePerWindowAndReadingRecordsNothing) {
  RateLimiter limiter(0, seconds(60));
  const MonoTime t0{};
  EXPECT_FALSE(limiter.is_limited("new", t0));
  // Asking about an unknown key must not create an entry for it.
  EXPECT_EQ(limiter.key_count(), 0u);
  EXPECT_FALSE(limiter.check("k", t0).limited);
  EXPECT_TRUE(limiter.is_limited("k", t0 + seconds(1)));
  EXPECT_TRUE(limiter.check("k", t0 + seconds(1)).limited);
  EXPECT_FALSE(limiter.check("k", t0 + seconds(60)).limited);
}

TEST(RateLimiter, ANewKeyPastTheSizeLimitPrunesStaleKeys) {
  RateLimiter limiter(5, seconds(60));
  const MonoTime t0{};
  for (int k = 0; k < 1025; ++k) (void)limiter.check("old" + std::to_string(k), t0);
  (void)limiter.check("fresh", t0 + seconds(30));
  EXPECT_EQ(limiter.key_count(), 1026u) << "nothing is a window old yet";
  (void)limiter.check("old0", t0 + seconds(61));
  // The 1026 are the 1025 old keys and "fresh".
  EXPECT_EQ(limiter.key_count(), 1026u) << "a known key does not prune";
  (void)limiter.check("newest", t0 + seconds(61));
  // At 61 s old1 to old1024 have only a hit 61 s old and go, so 1026 - 1024 + 1 = 3.
  EXPECT_EQ(limiter.key_count(), 3u) << "fresh, old0 (hit again) and newest stay";
}

TEST(RateLimiter, AuditIsDueOnceAMinutePerKey) {
  // The remembered times belong to no object of this test, so its key names must not be reused by
  // other tests in the same program.
  const MonoTime t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(rate_limit_audit_due("audit-key", t0));
  EXPECT_FALSE(rate_limit_audit_due("audit-key", t0 + seconds(59)));
  EXPECT_TRUE(rate_limit_audit_due("another-key", t0));
  EXPECT_TRUE(rate_limit_audit_due("audit-key", t0 + seconds(60)));
}

}  // namespace
}  // namespace corvalith::server
