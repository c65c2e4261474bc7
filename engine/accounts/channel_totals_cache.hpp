// The engine's cache of channel totals (followers and paid subscribers per
// platform) and the platforms with a saved account, filled at start from what
// the store kept so that overlays show the last known totals before the first
// read of the run.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "core/labels/channel_totals.hpp"
#include "core/model/platform.hpp"
#include "engine/locked_value.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {

class Engine;

using ChannelTotalKey = std::pair<core::Platform, store::ChannelMetric>;
using ChannelTotals = std::map<ChannelTotalKey, core::ChannelTotal>;

// The totals, the keys whose last save failed and the platforms with a saved
// account, changed together under one lock.
struct ChannelTotalsState {
  ChannelTotals totals;
  std::set<ChannelTotalKey> unsaved;
  std::set<core::Platform> platforms;  // of the saved accounts
};

class ChannelTotalsCache {
 public:
  // The update lock: held across a change, its save and the view refresh, and
  // across the store work that must not interleave with an account change.
  [[nodiscard]] async::Task<async::MutexGuard> lock_for_store_work();

  [[nodiscard]] ChannelTotals totals() const;
  [[nodiscard]] std::set<core::Platform> platforms() const;
  // Both at once, as one read of the store gave them; the unsaved keys of
  // totals that are gone are dropped.
  void replace(ChannelTotals totals, std::set<core::Platform> platforms);

  // `f` sees the state under the lock; it must not wait.
  template <class F>
  auto with_state(F&& f) {
    return cached_.update(std::forward<F>(f));
  }
  template <class F>
  auto read_state(F&& f) const {
    return cached_.read(std::forward<F>(f));
  }

 private:
  async::Mutex store_work_;
  LockedValue<ChannelTotalsState> cached_;
};

// Start-up: the saved totals and accounts into the cache; a failed read is
// logged and leaves the cache empty.
[[nodiscard]] async::Task<void> restore_channel_totals(Engine& engine);

}  // namespace corvalith::engine
