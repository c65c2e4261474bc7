/*
 * Checks the formatter on dates chosen around rounding below zero, leap days and the ends of the
 * four-digit years, then at both limits of the 64-bit input.
 */
#include "youtube/api/utc_timestamp.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace corvalith::youtube {
namespace {

TEST(YoutubeUtcTimestamp, MillisecondsAreDroppedTowardsThePast) {
  struct Case {
    std::int64_t ms;
    std::string_view want;
  };
  // -1000 is a whole second and stays at 23:59:59, while -1001 already falls in the second before.
  constexpr Case kCases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1'741'545'000'999, "2025-03-09T18:30:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {-1'000, "1969-12-31T23:59:59Z"},
      {-1'001, "1969-12-31T23:59:58Z"},
      {951'782'400'000, "2000-02-29T00:00:00Z"},
      {4'107'542'400'000, "2100-03-01T00:00:00Z"},  // 2100 is no leap year
      {-2'208'988'800'000, "1900-01-01T00:00:00Z"},
      {-62'135'596'800'000, "0001-01-01T00:00:00Z"},
      {253'402'300'799'000, "9999-12-31T23:59:59Z"},
  };
  for (const auto& c : kCases) EXPECT_EQ(format_utc_timestamp(c.ms), c.want) << c.ms;
  // The ends of the range have a date too.
  EXPECT_FALSE(format_utc_timestamp(INT64_MIN).empty());
  // Such years need more than four digits, which the format's minimum width allows.
  EXPECT_FALSE(format_utc_timestamp(INT64_MAX).empty());
}

}  // namespace
}  // namespace corvalith::youtube
