// The numbers of queued items (alerts, speech, ...): one counter that starts
// at the engine's start time in Unix microseconds, so that numbers of this run
// come after those of earlier runs.
#pragma once

#include <atomic>
#include <cstdint>

namespace corvalith::engine {

class ItemNumbers {
 public:
  ItemNumbers();

  // The next number; the first is the start value.
  [[nodiscard]] std::uint64_t take() { return next_.fetch_add(1, std::memory_order_relaxed); }
  // The number the next take() hands out.
  [[nodiscard]] std::uint64_t peek() const { return next_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> next_;
};

}  // namespace corvalith::engine
