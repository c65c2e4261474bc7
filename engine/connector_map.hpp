// The connector map: one shared connector per signed-in platform, behind a
// read-write lock held only to read or change the map and copy handles (never
// across a platform call), plus the per-platform change counters that the viewer
// tracking compares to learn which platform changed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <string>
#include <vector>

#include "core/model/platform.hpp"

namespace corvalith::engine {

// Codes 0 "twitch" ... 5 "corvalith".
std::string_view platform_name(core::Platform p);

template <class Connector>
class ConnectorMap {
 public:
  using Handle = std::shared_ptr<Connector>;

  Handle connector_for(core::Platform p) const {
    std::shared_lock lock(mutex_);
    auto it = map_.find(p);
    return it == map_.end() ? nullptr : it->second;
  }

  std::vector<Handle> connected_platforms() const {
    std::shared_lock lock(mutex_);
    std::vector<Handle> out;
    out.reserve(map_.size());
    for (const auto& [p, c] : map_) out.push_back(c);
    return out;
  }

  // Replaces any previous connector, which is released outside the lock.
  void put(core::Platform p, Handle connector) {
    Handle previous;
    std::unique_lock lock(mutex_);
    auto& slot = map_[p];
    previous = std::exchange(slot, std::move(connector));
  }

  // The connector taken out, released by the caller after the lock.
  Handle take(core::Platform p) {
    std::unique_lock lock(mutex_);
    auto it = map_.find(p);
    if (it == map_.end()) return nullptr;
    Handle out = std::move(it->second);
    map_.erase(it);
    return out;
  }

 private:
  mutable std::shared_mutex mutex_;
  std::map<core::Platform, Handle> map_;
};

// Raised whenever a Twitch, YouTube or Kick connector is put in or taken out.
class PlatformChangeCounters {
 public:
  // Facebook and the others have no counter.
  void bump(core::Platform p) {
    if (auto* c = counter(p)) c->fetch_add(1, std::memory_order_relaxed);
  }
  std::uint64_t value(core::Platform p) const {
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
