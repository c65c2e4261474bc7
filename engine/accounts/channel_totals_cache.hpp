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

class ChannelTotalsCache {
 public:
  // Held across the store work that must not interleave with an account change.
  [[nodiscard]] async::Task<async::MutexGuard> lock_for_store_work();

  [[nodiscard]] ChannelTotals totals() const;
  [[nodiscard]] std::set<core::Platform> platforms() const;
  // Both at once, as one read of the store gave them.
  void replace(ChannelTotals totals, std::set<core::Platform> platforms);

 private:
  struct Cached {
    ChannelTotals totals;
    std::set<core::Platform> platforms;  // of the saved accounts
  };
  async::Mutex store_work_;
  LockedValue<Cached> cached_;
};

// Start-up: the saved totals and accounts into the cache; a failed read is
// logged and leaves the cache empty.
[[nodiscard]] async::Task<void> restore_channel_totals(Engine& engine);

}  // namespace corvalith::engine
