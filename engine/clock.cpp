#include "engine/clock.hpp"

namespace corvalith::engine {

std::int64_t unix_ms_at(std::chrono::sys_time<std::chrono::milliseconds> t) {
  const auto ms = t.time_since_epoch().count();
  return ms < 0 ? 0 : ms;
}

std::int64_t now_unix_ms() {
  // floor: a clock read before 1970 must not round up into 1970.
  return unix_ms_at(std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

}  // namespace corvalith::engine
