/*
 * Checks the clock's start and order, its pace against a real sleep, and the clamped arithmetic.
 */
#include "ziroraraz/clock.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace corvalith::ziroraraz {
namespace {

TEST(EngineClock, NeverZeroAndNeverBackwards) {
  const auto a = monotonic_now_ns();
  const auto b = monotonic_now_ns();
  EXPECT_GE(a, kNanosPerSecond);
  EXPECT_LE(a, b);
}

TEST(EngineClock, CountsRealTime) {
  const auto a = monotonic_now_ns();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto b = monotonic_now_ns();
  // Only a lower bound, since a sleep may last longer.
  EXPECT_GE(b - a, 20 * kNanosPerMilli);
}

TEST(EngineClock, SaturatingArithmetic) {
  EXPECT_EQ(elapsed_ns(10, 4), 0U);
  EXPECT_EQ(elapsed_ns(4, 10), 6U);
  // Unclamped, this sum would wrap round to 3.
  EXPECT_EQ(saturating_add(~0ULL - 1, 5), ~0ULL);
}

}  // namespace
}  // namespace corvalith::ziroraraz
