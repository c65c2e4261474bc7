/*
 * Checks the clock by bracketing it between two readings of the system clock, and the clamp at
 * 1970 with fixed dates.
 */
#include "base/time.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace corvalith::base {
namespace {

std::int64_t system_ms() {
  using namespace std::chrono;
  return floor<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(NowUnixMs, FollowsTheSystemClockInMilliseconds) {
  const std::int64_t before = system_ms();
  // Equal readings are allowed, as all three may fall in the same millisecond.
  const std::int64_t now = now_unix_ms();
  const std::int64_t after = system_ms();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  // Milliseconds, not seconds or microseconds: after 2020 and before 2100.
  EXPECT_GT(now, 1'577'836'800'000);
  EXPECT_LT(now, 4'102'444'800'000);
}

TEST(UnixMsAt, BeforeNineteenSeventyIsZero) {
  using namespace std::chrono;
  EXPECT_EQ(unix_ms_at(sys_days{year{1601} / 1 / 1}), 0);
  // This is 23:00:59.999 on the last day before 1970, or -3,540,001 ms, which is clamped to 0.
  EXPECT_EQ(unix_ms_at(sys_days{year{1969} / 12 / 31} + hours{23} + milliseconds{59'999}), 0);
  EXPECT_EQ(unix_ms_at(sys_days{year{1970} / 1 / 1} + milliseconds{1}), 1);
}

}  // namespace
}  // namespace corvalith::base
