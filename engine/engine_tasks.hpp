// The handles of the engine's long-running tasks, behind one mutex held only
// to put a handle in or take one out: the background tasks that run for the
// whole run, and the two slots of tasks that are started again when their
// platforms change (the viewer tracking and the channel totals).
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "base/async/runtime.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

class EngineTasks {
 public:
  void keep(async::AbortHandle task);
  [[nodiscard]] std::size_t kept() const;
  // At shut-down: stops every task held here and waits up to `limit` for them
  // to end, so that none keeps the engine alive; the tasks still running then.
  std::size_t end_all(std::chrono::milliseconds limit);

  // The previous task of the slot, for the caller to abort after the lock.
  [[nodiscard]] std::optional<async::AbortHandle> replace_viewers_task(std::optional<async::AbortHandle> task);
  [[nodiscard]] std::optional<async::AbortHandle> replace_channel_totals_task(std::optional<async::AbortHandle> task);

 private:
  struct Handles {
    std::optional<async::AbortHandle> viewers;
    std::optional<async::AbortHandle> channel_totals;
    std::vector<async::AbortHandle> background;
  };
  LockedValue<Handles> handles_;
};

}  // namespace corvalith::engine
