// Calendar months as the streamer sees them, for monthly labels: the offset
// of the nine named time zones the program knows (with their daylight-saving
// rules, so no time-zone database is needed) and the bounds of the month
// around an instant.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvalith::core {

// Minutes east of UTC in force at `utc_ms`; none for a zone not known.
std::optional<std::int32_t> zone_offset_minutes(std::string_view zone, std::int64_t utc_ms);

// The last Sunday of a month, as days since 1970-01-01.
std::int64_t last_sunday_of_month(std::int64_t year, std::uint32_t month);

// [start, end) in Unix ms of the local month holding `utc_ms`.
struct MonthBounds {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool operator==(const MonthBounds&) const = default;
};

// With a fixed offset, clamped to -720 to 840 minutes.
MonthBounds local_month_bounds(std::int64_t utc_ms, std::int32_t offset_min);

// In a named zone, each bound with the offset in force at that bound; a zone
// not given or not known uses `fallback_offset_min`.
MonthBounds local_month_bounds_in_zone(std::int64_t utc_ms, std::optional<std::string_view> zone,
                                       std::int32_t fallback_offset_min);

}  // namespace corvalith::core
