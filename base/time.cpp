#include "base/time.hpp"

#include <chrono>

namespace corvalith::base {

std::int64_t now_unix_ms() {
  using namespace std::chrono;
  // floor, not duration_cast: a clock set before 1970 still rounds downwards.
  return floor<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace corvalith::base
