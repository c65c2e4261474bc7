/*
 * Formats Unix milliseconds as a zero-padded year, month and day.
 */
#include "base/utc_date.hpp"

#include <chrono>

#include <fmt/format.h>

namespace corvalith::base {

std::string utc_date_text(std::int64_t unix_ms) {
  using namespace std::chrono;
  // floor rounds towards the past, so -1 ms falls on 1969-12-31, not 1970-01-01.
  const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(unix_ms)));
  const year_month_day ymd(day);
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

}  // namespace corvalith::base
