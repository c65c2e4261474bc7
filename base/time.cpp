#include "base/time.hpp"

namespace corvalith::base {

std::int64_t unix_ms_at(std::chrono::sys_time<std::chrono::milliseconds> t) noexcept {
  const auto ms = t.time_since_epoch().count();
  return ms < 0 ? 0 : ms;
}

std::int64_t now_unix_ms() {
  // floor, not duration_cast: a clock read just before 1970 must not round up
  // into it.
  return unix_ms_at(std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

}  // namespace corvalith::base
