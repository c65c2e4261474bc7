// The connector map: one shared connector per signed-in platform, behind a
// read-write lock held only to read or change the map and copy handles (never
// across a platform call). Its change counters are in
// "engine/accounts/platform_changes.hpp".
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "core/model/platform.hpp"

namespace corvalith::engine {

template <class Connector>
class ConnectorMap {
 public:
  using Handle = std::shared_ptr<Connector>;

  [[nodiscard]] Handle connector_for(core::Platform p) const {
    std::shared_lock lock(mutex_);
    auto it = map_.find(p);
    return it == map_.end() ? nullptr : it->second;
  }

  [[nodiscard]] std::vector<Handle> connected_platforms() const {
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

// The first of `platforms` that has a connector; none for an empty list or
// when none is connected.
template <class Connector>
[[nodiscard]] std::optional<core::Platform> first_connected_platform(const ConnectorMap<Connector>& map,
                                                                     std::span<const core::Platform> platforms) {
  for (const core::Platform p : platforms) {
    if (map.connector_for(p)) return p;
  }
  return std::nullopt;
}

}  // namespace corvalith::engine
