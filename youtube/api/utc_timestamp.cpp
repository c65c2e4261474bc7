/*
 * Splits Unix milliseconds into whole days and seconds of the day, then turns the days into a
 * calendar date for the text. Both splits round down, so the second of the day stays within 0 to
 * 86399 for times before 1970 too.
 */
#include "youtube/api/utc_timestamp.hpp"

#include <fmt/format.h>

namespace corvalith::youtube {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// C++ division cuts towards zero, so one is taken off when a remainder is left and the signs
// differ: -1 / 1000 gives -1, not 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date, in eras of 400 years
// counted from March, so every 64-bit time has its date.
CivilDate civil_from_days(std::int64_t days) {
  // 719468 days separate 0000-03-01 from 1970-01-01; starting years in March puts the leap day
  // last.
  days += 719'468;
  const std::int64_t era = floor_div(days, 146'097);
  const auto doe = static_cast<std::uint64_t>(days - era * 146'097);
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::uint64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace

std::string format_utc_timestamp(std::int64_t unix_ms) {
  const std::int64_t seconds = floor_div(unix_ms, 1000);
  const std::int64_t days = floor_div(seconds, kSecondsPerDay);
  const std::int64_t of_day = seconds - days * kSecondsPerDay;
  const CivilDate date = civil_from_days(days);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", date.year, date.month, date.day, of_day / 3600,
                     of_day / 60 % 60, of_day % 60);
}

}  // namespace corvalith::youtube
