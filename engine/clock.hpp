// The engine's wall clock: whole Unix milliseconds, truncated; 0 for any time
// before 1970. The one clock of every stored timestamp.
#pragma once

#include <chrono>
#include <cstdint>

namespace corvalith::engine {

[[nodiscard]] std::int64_t now_unix_ms();
[[nodiscard]] std::int64_t unix_ms_at(std::chrono::sys_time<std::chrono::milliseconds> t);

}  // namespace corvalith::engine
