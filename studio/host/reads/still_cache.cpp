/*
 * Maps a request to a key and keeps answers under it, each with the time it was made. The plain
 * functions take the lock themselves, so none may be called with it held. cached_still builds on
 * them and adds the device check between two separate lookups.
 */
#include "studio/host/reads/still_cache.hpp"

#include <utility>

#include "base/async/blocking.hpp"

namespace corvalith::studio {

StillKey still_key_of(const StillRequest& request) {
  if (const auto* screen = std::get_if<still::Screen>(&request.target)) {
    return still_key::Display{screen->index, request.width};
  }
  if (const auto* window = std::get_if<still::Window>(&request.target)) {
    return still_key::Window{window->id, request.width};
  }
  // No width goes into this key, so a device still made at one width also answers a request for
  // another.
  return still_key::Device{std::get<still::Named>(request.target).text};
}

void keep_still(StillCache& cache, StillKey key, json::Value answer, StillClock::time_point now) {
  std::lock_guard held(cache.lock);
  cache.entries.insert_or_assign(std::move(key), StillEntry{std::move(answer), now});
}

void drop_still(StillCache& cache, const StillKey& key) {
  std::lock_guard held(cache.lock);
  cache.entries.erase(key);
}

std::optional<json::Value> look_up_still(StillCache& cache, const StillKey& key, StillClock::time_point now) {
  std::lock_guard held(cache.lock);
  const auto found = cache.entries.find(key);
  if (found == cache.entries.end()) return std::nullopt;
  // An entry exactly 15 s old is already too old.
  if (now - found->second.made >= kStillReuse) {
    cache.entries.erase(found);
    return std::nullopt;
  }
  return found->second.answer;
}

async::Task<std::optional<json::Value>> cached_still(std::shared_ptr<StillCache> cache, StillKey key,
                                                     DeviceListed listed, StillClock::time_point now) {
  // Both lookups use the caller's now, so time spent listing devices doesn't age the entry.
  auto first = look_up_still(*cache, key, now);
  const auto* device = std::get_if<still_key::Device>(&key);
  if (!first || device == nullptr) co_return first;
  // Owns its copy of the name, so the worker needs nothing from this coroutine.
  auto listing = [listed = std::move(listed), name = device->value] { return listed(name); };
  auto there = co_await async::spawn_blocking(std::move(listing));
  if (!there || !*there) {
    drop_still(*cache, key);
    co_return std::nullopt;
  }
  // Looked up again: another request may have replaced it meanwhile.
  co_return look_up_still(*cache, key, now);
}

}  // namespace corvalith::studio
