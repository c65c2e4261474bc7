/*
 * Checks zone offsets, last Sundays and month bounds against instants that the C library computes
 * from plain dates. The offset cases sit on the seconds around daylight-saving switches, and the
 * others include dates before 1970 and the limits of the 64-bit range.
 */
#include <gtest/gtest.h>

#include "core/labels/label_config_check.hpp"
#include "core/labels/time_zones.hpp"

namespace corvalith::core {
namespace {

// Unix ms of a UTC date and time.
std::int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC, where mktime would apply the machine's own zone and make
  // results depend on where the test runs.
  return static_cast<std::int64_t>(timegm(&tm)) * 1000;
}

TEST(TimeZones, Offsets) {
  struct Case { std::string_view zone; std::int64_t at; std::int32_t want; };
  // Paired rows pin a switch to the second: New York is still at -300 at 06:59:59 UTC and at -240
  // from 07:00:00.
  const Case kCases[] = {
      {"America/New_York", utc(2024, 3, 10, 6, 59, 59), -300},
      {"America/New_York", utc(2024, 3, 10, 7), -240},
      {"America/New_York", utc(2024, 11, 3, 5, 59, 59), -240},
      {"America/New_York", utc(2024, 11, 3, 6), -300},
      {"America/Chicago", utc(2024, 3, 10, 8), -300},
      {"America/Los_Angeles", utc(2024, 3, 10, 9, 59, 59), -480},
      {"Europe/Berlin", utc(2024, 3, 31, 0, 59, 59), 60},
      {"Europe/Berlin", utc(2024, 3, 31, 1), 120},
      {"Europe/London", utc(2024, 10, 27, 1), 0},
      {"Australia/Sydney", utc(2024, 1, 15), 660},
      {"Australia/Sydney", utc(2024, 7, 15), 600},
      {"Australia/Sydney", utc(2024, 4, 6, 15, 59, 59), 660},
      {"Australia/Sydney", utc(2024, 4, 6, 16), 600},
      {"Asia/Kolkata", utc(2024, 6, 1), 330},
      {"UTC", utc(1969, 7, 20), 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(zone_offset_minutes(c.zone, c.at), c.want) << c.zone << " " << c.at;
  EXPECT_EQ(zone_offset_minutes("Europe/Paris", 0), std::nullopt);
  // Zone names are case-sensitive, so this is as unknown as a zone outside the table.
  EXPECT_EQ(zone_offset_minutes("utc", 0), std::nullopt);
  // Every zone the label check accepts has its rules here.
  for (std::string_view z : supported_time_zones()) EXPECT_TRUE(zone_offset_minutes(z, 0)) << z;
}

TEST(TimeZones, LastSundays) {
  EXPECT_EQ(last_sunday_of_month(2024, 3) * 86'400'000, utc(2024, 3, 31));
  EXPECT_EQ(last_sunday_of_month(2024, 10) * 86'400'000, utc(2024, 10, 27));
  // A negative day number, which checks that weekdays come out right before the epoch.
  EXPECT_EQ(last_sunday_of_month(1969, 3) * 86'400'000, utc(1969, 3, 30));
}

TEST(TimeZones, MonthBounds) {
  // March starts at +60 and ends at +120, so the bounds fall at 23:00 and 22:00 UTC and the month
  // is an hour short. October, below, is an hour long.
  EXPECT_EQ(local_month_bounds_in_zone(utc(2024, 3, 15), "Europe/Berlin", 0),
            (MonthBounds{utc(2024, 2, 29, 23), utc(2024, 3, 31, 22)}));
  EXPECT_EQ(local_month_bounds_in_zone(utc(2024, 10, 15), "Europe/Berlin", 0),
            (MonthBounds{utc(2024, 9, 30, 22), utc(2024, 10, 31, 23)}));
  // The instant is still December in UTC but is exactly the start of January at +60.
  EXPECT_EQ(local_month_bounds(utc(2024, 12, 31, 23), 60), (MonthBounds{utc(2024, 12, 31, 23), utc(2025, 1, 31, 23)}));
  EXPECT_EQ(local_month_bounds(utc(2024, 6, 10), 900), local_month_bounds(utc(2024, 6, 10), 840));
  EXPECT_EQ(local_month_bounds_in_zone(utc(2024, 6, 10), "Mars/Olympus", -300), local_month_bounds(utc(2024, 6, 10), -300));
  EXPECT_EQ(local_month_bounds_in_zone(utc(2024, 6, 10), std::nullopt, 0), (MonthBounds{utc(2024, 6, 1), utc(2024, 7, 1)}));
  EXPECT_EQ(local_month_bounds(utc(1969, 12, 15), 0), (MonthBounds{utc(1969, 12, 1), utc(1970, 1, 1)}));
  // Only the order of the bounds is asked for, since either may be held at a limit.
  for (std::int64_t t : {INT64_MAX, INT64_MIN}) {  // held at the ends instead of wrapping
    const auto far = local_month_bounds(t, 840);
    EXPECT_LE(far.start, far.end);
    const auto zoned = local_month_bounds_in_zone(t, "America/New_York", 0);
    EXPECT_LE(zoned.start, zoned.end);
  }
}

}  // namespace
}  // namespace corvalith::core
