/*
 * Decides whether a keyed action may run again and remembers when it last did. Cooldowns::pass
 * looks up the key and records the new time inside one update of the shared map, and calls prune
 * first when the map is full. engine_cooldown_passes supplies the engine's own map and clock.
 */
#include "engine/actions/cooldowns.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/clock.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

namespace {

using Map = std::map<std::string, CooldownEntry, std::less<>>;

// Expired keys go first; when that isn't enough the ones expiring soonest do,
// so the map stays bounded however many keys are live.
void prune(Map& map, std::int64_t now_ms) {
  std::erase_if(map, [&](const auto& kv) { return kv.second.expires_ms <= now_ms; });
  if (map.size() < kCooldownKeysPruned) return;
  std::vector<Map::iterator> order;
  order.reserve(map.size());
  for (auto it = map.begin(); it != map.end(); ++it) order.push_back(it);
  // Cuts down to half the limit, so a full map isn't pruned again on the next new key: 20,000 live
  // keys lose 10,000.
  const std::size_t drop = map.size() - kCooldownKeysPruned / 2;
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(drop), order.end(),
                   [](const auto& a, const auto& b) { return a->second.expires_ms < b->second.expires_ms; });
  // Erasing from a std::map leaves iterators to other entries valid, so the collected ones can
  // still be used.
  for (std::size_t i = 0; i < drop; ++i) map.erase(order[i]);
}

}  // namespace

bool Cooldowns::pass(std::string_view key, std::uint32_t seconds, std::int64_t now_ms) {
  const std::int64_t span_ms = static_cast<std::int64_t>(seconds) * 1000;
  return entries_.update([&](Map& map) {
    // The wait is measured with this call's `seconds`; the stored expires_ms only serves pruning.
    if (auto it = map.find(key); it != map.end() && now_ms - it->second.passed_ms < span_ms) return false;
    if (map.size() >= kCooldownKeysPruned) prune(map, now_ms);
    map.insert_or_assign(std::string(key), CooldownEntry{now_ms, now_ms + span_ms});
    return true;
  });
}

bool engine_cooldown_passes(const Engine& engine, std::string_view key, std::uint32_t seconds) {
  return engine.cooldowns().pass(key, seconds, engine.clock().now_unix_ms());
}

}  // namespace corvalith::engine
