/*
 * Decides whether an event was already seen. Sightings are held twice, in a deque by age for
 * eviction and in a map for lookup; a call expires old entries, looks the key up, then records it.
 */
#include "core/alerts/choice/duplicate_window.hpp"

#include <algorithm>
#include <functional>
#include <string>

#include "base/saturating.hpp"

namespace corvalith::core {

std::size_t EventDedupKeyHash::operator()(const EventDedupKey& k) const noexcept {
  std::size_t h = 0;
  if (const auto* s = std::get_if<std::string>(&k.id)) {
    h = std::hash<std::string>{}(*s);
  } else {
    h = std::hash<std::uint64_t>{}(std::get<std::uint64_t>(k.id)) ^ 0x9E3779B97F4A7C15ull;
  }
  return h ^ (static_cast<std::size_t>(k.platform) * 0x100000001B3ull);
}

namespace {

void forget_front(DuplicateWindow& w) {
  const auto& [key, at] = w.order.front();
  // A key seen again later keeps its newer entry.
  if (auto it = w.seen.find(key); it != w.seen.end() && it->second == at) w.seen.erase(it);
  w.order.pop_front();
}

}  // namespace

bool first_sighting(DuplicateWindow& w, const Event& e, std::int64_t now_ms) {
  while (!w.order.empty() && base::sub_saturating(now_ms, w.order.front().second) > w.window_ms) forget_front(w);
  EventDedupKey key = event_dedup_key(e);
  if (auto it = w.seen.find(key); it != w.seen.end()) {
    const bool by_id = std::holds_alternative<std::string>(key.id);
    // Expiry goes by window_ms, so a fingerprint older than ten seconds can still be in the map;
    // it then counts as new.
    const std::int64_t limit = by_id ? w.window_ms : std::min(w.window_ms, kFingerprintWindowMs);
    if (base::sub_saturating(now_ms, it->second) <= limit) return false;
  }
  w.seen.insert_or_assign(key, now_ms);
  // The map took its copy first, because the key is moved from here.
  w.order.emplace_back(std::move(key), now_ms);
  while (w.order.size() > w.capacity) forget_front(w);
  return true;
}

}  // namespace corvalith::core
