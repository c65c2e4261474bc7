// A day of the wall clock in UTC, as file names carry it.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::base {

// "2026-12-28" for a time on that day, in UTC.
[[nodiscard]] std::string utc_date_text(std::int64_t unix_ms);

}  // namespace corvalith::base
