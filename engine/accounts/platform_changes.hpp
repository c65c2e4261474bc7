// The per-platform change counters that the viewer tracking compares to learn
// which platform's connector changed.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/model/platform.hpp"

namespace corvalith::engine {

// Raised whenever a Twitch, YouTube or Kick connector is put in or taken out.
class PlatformChangeCounters {
 public:
  // Facebook and the others have no counter.
  void bump(core::Platform p) {
    if (auto* c = counter(p)) c->fetch_add(1, std::memory_order_relaxed);
  }
  [[nodiscard]] std::uint64_t value(core::Platform p) const {
    auto* c = const_cast<PlatformChangeCounters*>(this)->counter(p);
    return c ? c->load(std::memory_order_relaxed) : 0;
  }

 private:
  std::atomic<std::uint64_t>* counter(core::Platform p) {
    const auto i = static_cast<std::size_t>(p);
    return i < counters_.size() ? &counters_[i] : nullptr;
  }
  std::array<std::atomic<std::uint64_t>, 3> counters_{};
};

}  // namespace corvalith::engine
