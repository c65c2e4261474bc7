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
#include "store/tables/accounts.hpp"

namespace corvalith::engine {

struct Engine;

struct ChannelTotalsCache {
  // Held across the store work that must not interleave with an account change.
  async::Mutex lock;
  mutable std::mutex mutex;
  std::map<std::pair<core::Platform, store::ChannelMetric>, core::ChannelTotal> totals;
  std::set<core::Platform> platforms;  // of the saved accounts
};

// Start-up: the saved totals and accounts into the cache; a failed read is
// logged and leaves the cache empty.
async::Task<void> restore_channel_totals(Engine& engine);

}  // namespace corvalith::engine
