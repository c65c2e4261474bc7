// Tests only: whether `pred` comes true within `limit`, looked at every 20 ms and
// once more at the end; a bounded wait, never a measure of speed.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace corvalith::base::testing {

inline bool within(std::chrono::milliseconds limit, const std::function<bool()>& pred) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pred();
}

}  // namespace corvalith::base::testing
