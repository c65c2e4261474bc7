/*
 * Finds the UTC offset in force in a named zone and the UTC bounds of the local month around an
 * instant. Work is done on day numbers counted from 1970-01-01: an instant is shifted to local
 * time, floored to a day, turned into a year and month, and the first days of that month and the
 * next are turned back into milliseconds. Daylight-saving switches are computed per year from
 * Sundays, using the same helpers. Results too large for 64 bits are held at the limits.
 */
#include "core/labels/time_zones.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "base/saturating.hpp"

namespace corvalith::core {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kHourMs = 3'600'000;

// C++ division truncates towards zero, which would put instants before 1970 on the wrong day. One
// millisecond before the epoch must be day -1, and here -1 / 86'400'000 gives 0 with a remainder
// of opposite sign to the divisor, so the quotient drops to -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, std::uint32_t m, std::uint32_t d) {
  // January and February count as the end of the previous year, so that a leap day is the last day
  // of its year and shifts no later month.
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Months are numbered from March as 0, and the fraction yields the days before each: April is 1,
  // (153 + 2) / 5 = 31, the length of March.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146'097 is the number of days in 400 years, and 719'468 moves day zero from 0000-03-01 to
  // 1970-01-01.
  return era * 146'097 + doe - 719'468;
}

struct Civil {
  std::int64_t year;
  std::uint32_t month;
};

// Inverse of days_from_civil for year and month; the day is not kept because callers only need the
// month or year.
Civil civil_from_days(std::int64_t z) {
  z += 719'468;
  const std::int64_t era = floor_div(z, 146'097);
  const std::int64_t doe = z - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Undoes the month fraction: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 / 153 = 1,
  // April.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto m = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m};
}

// 0 is Sunday; 1970-01-01 was a Thursday.
std::int64_t weekday(std::int64_t days) { return ((days % 7) + 11) % 7; }

// The outer remainder keeps a Sunday where it is: weekday 0 gives 7 % 7 = 0 days to add.
std::int64_t first_sunday_on_or_after(std::int64_t days) { return days + (7 - weekday(days)) % 7; }

std::int64_t minutes_ms(std::int64_t minutes) { return minutes * 60'000; }

// Midnight of a day number, minus an offset; held at the ends of the
// 64-bit range instead of wrapping.
std::int64_t midnight_ms(std::int64_t days, std::int64_t offset_ms) {
  std::int64_t ms = 0;
  if (__builtin_mul_overflow(days, kDayMs, &ms)) {
    return days > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  // East of UTC, local midnight comes earlier in UTC, hence the subtraction: an offset of one hour
  // gives 23:00 UTC on the day before.
  return base::add_saturating(ms, -offset_ms);
}

std::int64_t next_month_first(const Civil& c) {
  return c.month == 12 ? days_from_civil(c.year + 1, 1, 1) : days_from_civil(c.year, c.month + 1, 1);
}


enum class Rule : std::uint8_t { None, Europe, UsEastern, UsCentral, UsPacific, Sydney };

// Offsets are minutes east of UTC; where the rule is None, only the standard one is read.
struct Zone {
  std::string_view name;
  std::int32_t standard;
  std::int32_t daylight;
  Rule rule;
};

constexpr std::array<Zone, 9> kZones = {{
    {"UTC", 0, 0, Rule::None},
    {"Asia/Tokyo", 540, 540, Rule::None},
    {"Asia/Kolkata", 330, 330, Rule::None},
    {"Europe/London", 0, 60, Rule::Europe},
    {"Europe/Berlin", 60, 120, Rule::Europe},
    {"America/New_York", -300, -240, Rule::UsEastern},
    {"America/Chicago", -360, -300, Rule::UsCentral},
    {"America/Los_Angeles", -480, -420, Rule::UsPacific},
    {"Australia/Sydney", 600, 660, Rule::Sydney},
}};

// The year is taken from the UTC date, not the local one. The two can differ around New Year, but
// no switch falls near it, so the result is the same.
std::int32_t offset_at(const Zone& z, std::int64_t t) {
  if (z.rule == Rule::None) return z.standard;
  const std::int64_t year = civil_from_days(floor_div(t, kDayMs)).year;
  switch (z.rule) {
    case Rule::Europe: {
      // The negative offset moves the bound later, to 01:00 UTC. In 2024 daylight time runs from
      // 31 March to 27 October.
      const std::int64_t from = midnight_ms(last_sunday_of_month(year, 3), -kHourMs);
      const std::int64_t to = midnight_ms(last_sunday_of_month(year, 10), -kHourMs);
      return t >= from && t < to ? z.daylight : z.standard;
    }
    case Rule::UsEastern:
    case Rule::UsCentral:
    case Rule::UsPacific: {
      // Local 02:00 on the second Sunday of March, and on the first Sunday
      // of November, given in UTC.
      const std::int64_t start_hour = z.rule == Rule::UsEastern ? 7 : z.rule == Rule::UsCentral ? 8 : 10;
      // The second Sunday of March falls between the 8th and the 14th, so it is the first Sunday
      // from the 8th on: 10 March in 2024.
      const std::int64_t from = midnight_ms(first_sunday_on_or_after(days_from_civil(year, 3, 8)), -start_hour * kHourMs);
      // The November switch starts from daylight time, one hour further east, so 02:00 local is an
      // hour earlier in UTC: 06:00 for New York instead of 07:00.
      const std::int64_t to =
          midnight_ms(first_sunday_on_or_after(days_from_civil(year, 11, 1)), -(start_hour - 1) * kHourMs);
      return t >= from && t < to ? z.daylight : z.standard;
    }
    case Rule::Sydney: {
      // Standard time from 16:00 UTC on the day before the first Sunday of
      // April until the same hour before the first Sunday of October.
      const std::int64_t from = midnight_ms(first_sunday_on_or_after(days_from_civil(year, 4, 1)) - 1, -16 * kHourMs);
      const std::int64_t to = midnight_ms(first_sunday_on_or_after(days_from_civil(year, 10, 1)) - 1, -16 * kHourMs);
      // The seasons are reversed, so the interval within the calendar year is the standard one and
      // both ends of the year are daylight time.
      return t >= from && t < to ? z.standard : z.daylight;
    }
    case Rule::None: break;
  }
  return z.standard;
}

// Names must match exactly, including case. The pointer refers to the constant table and stays
// valid.
const Zone* find_zone(std::string_view name) {
  for (const Zone& z : kZones) {
    if (z.name == name) return &z;
  }
  return nullptr;
}

}  // namespace

std::optional<std::int32_t> zone_offset_minutes(std::string_view zone, std::int64_t utc_ms) {
  const Zone* z = find_zone(zone);
  if (!z) return std::nullopt;
  return offset_at(*z, utc_ms);
}

std::int64_t last_sunday_of_month(std::int64_t year, std::uint32_t month) {
  const std::int64_t next = month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, month + 1, 1);
  // Stepping back by the weekday number lands on Sunday: 31 October 2024 is a Thursday, 4, which
  // gives the 27th.
  const std::int64_t last = next - 1;
  return last - weekday(last);
}

MonthBounds local_month_bounds(std::int64_t utc_ms, std::int32_t offset_min) {
  const std::int32_t offset = std::clamp(offset_min, -720, 840);
  // The shift comes before the month is chosen: 31 December 23:00 UTC at +60 minutes already
  // belongs to January.
  const std::int64_t local = base::add_saturating(utc_ms, minutes_ms(offset));
  const Civil c = civil_from_days(floor_div(local, kDayMs));
  return {midnight_ms(days_from_civil(c.year, c.month, 1), minutes_ms(offset)),
          midnight_ms(next_month_first(c), minutes_ms(offset))};
}

MonthBounds local_month_bounds_in_zone(std::int64_t utc_ms, std::optional<std::string_view> zone,
                                       std::int32_t fallback_offset_min) {
  const Zone* z = zone ? find_zone(*zone) : nullptr;
  if (!z) return local_month_bounds(utc_ms, fallback_offset_min);
  const std::int32_t now = offset_at(*z, utc_ms);
  const Civil c = civil_from_days(floor_div(base::add_saturating(utc_ms, minutes_ms(now)), kDayMs));
  const std::int64_t first = days_from_civil(c.year, c.month, 1);
  // The current offset only serves to locate the start closely enough to look up the offset in
  // force there; the bound itself is then built from that looked-up value.
  const std::int32_t at_start = offset_at(*z, midnight_ms(first, minutes_ms(now)));
  const std::int64_t next = next_month_first(c);
  // Berlin in March 2024 starts at +60, so the probe is 31 March 23:00 UTC. That is already
  // daylight time, +120, and the month ends at 22:00 UTC.
  const std::int32_t at_end = offset_at(*z, midnight_ms(next, minutes_ms(at_start)));
  return {midnight_ms(first, minutes_ms(at_start)), midnight_ms(next, minutes_ms(at_end))};
}

}  // namespace corvalith::core
