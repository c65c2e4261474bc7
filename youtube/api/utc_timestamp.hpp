// The UTC time texts YouTube takes for a broadcast's start.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::youtube {

// "2025-03-09T18:30:00Z": seconds only, the milliseconds dropped towards the
// past, so times before 1970 keep the right second.
[[nodiscard]] std::string format_utc_timestamp(std::int64_t unix_ms);

}  // namespace corvalith::youtube
