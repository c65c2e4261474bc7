// The engine's change signal: raised after connector and connection-state
// changes; the viewer tracking and others wait on it for the next change.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/async/watch.hpp"

namespace corvalith::engine {

class Engine;

class StateChanges {
 public:
  StateChanges();

  void notify();
  // A receiver that has seen the current count.
  [[nodiscard]] async::WatchReceiver<std::uint64_t> subscribe() const { return signal_.subscribe(); }
  [[nodiscard]] std::uint64_t count() const { return changes_.load(std::memory_order_relaxed); }

 private:
  async::WatchSender<std::uint64_t> signal_;
  std::atomic<std::uint64_t> changes_{0};
};

// Bumps the change signal that the viewer tracking and others wait on.
void notify_state_changed(Engine& engine);

}  // namespace corvalith::engine
