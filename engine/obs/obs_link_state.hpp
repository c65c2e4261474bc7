// What the engine keeps for the link to an external OBS: where OBS's own
// obs-websocket settings file may lie (read by every connect in automatic
// mode), the wake-up that makes the link task start over at once, OBS's
// last health reading, and the lock of the theme put into OBS.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "base/async/notify.hpp"
#include "base/async/semaphore.hpp"
#include "engine/locked_value.hpp"
#include "engine/obs/obs_health.hpp"

namespace corvalith::engine {

class ObsLinkState {
 public:
  [[nodiscard]] std::vector<std::filesystem::path> candidates() const {
    std::shared_lock lock(mutex_);
    return candidates_;
  }
  void replace(std::vector<std::filesystem::path> list) {
    {
      std::unique_lock lock(mutex_);
      candidates_ = std::move(list);
    }
    wake.raise();
  }
  // One stored wake-up: raised while the link is busy, it ends its next wait at once.
  async::Notify wake;
  LockedValue<std::optional<ObsHealthReading>> health;
  std::atomic<bool> health_watch_started{false};
  // Putting a theme into OBS and taking it out hold it from start to end, so
  // the two never interleave on OBS or on the theme's record.
  async::Mutex theme_lock;

 private:
  mutable std::shared_mutex mutex_;
  std::vector<std::filesystem::path> candidates_;
};

}  // namespace corvalith::engine
