// The wall clock for stored timestamps: signed 64-bit Unix milliseconds.
#pragma once

#include <chrono>
#include <cstdint>

namespace corvalith::base {

// Whole Unix milliseconds; 0 for any time before 1970, which no stored
// timestamp, id or file name can hold.
[[nodiscard]] std::int64_t unix_ms_at(std::chrono::sys_time<std::chrono::milliseconds> t) noexcept;

// The one clock of every stored timestamp.
[[nodiscard]] std::int64_t now_unix_ms();

}  // namespace corvalith::base
