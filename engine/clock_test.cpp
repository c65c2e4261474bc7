/*
 * Pins the floor of the millisecond clock: a time before 1970 reads as 0, not as a negative count,
 * and the first millisecond after midnight reads as 1.
 */
#include "engine/clock.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

TEST(EngineClock, BeforeNineteenSeventyIsZero) {
  using namespace std::chrono;
  EXPECT_EQ(unix_ms_at(sys_days{year{1601} / 1 / 1}), 0);
  EXPECT_EQ(unix_ms_at(sys_days{year{1969} / 12 / 31} + hours{23} + milliseconds{59'999}), 0);
  EXPECT_EQ(unix_ms_at(sys_days{year{1970} / 1 / 1} + milliseconds{1}), 1);
  EXPECT_GT(now_unix_ms(), 1'600'000'000'000);
}
}  // namespace
}  // namespace corvalith::engine
