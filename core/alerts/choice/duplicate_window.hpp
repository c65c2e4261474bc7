// The duplicate check that runs before anything else happens to a platform
// event: a repeat of an event seen within the window is dropped, so no alert,
// reply or statistic counts it twice. The window remembers keys for a
// limited time and a limited count; the caller owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

#include "core/model/event.hpp"
#include "core/alerts/choice/event_measures.hpp"

namespace corvalith::core {

struct EventDedupKeyHash {
  std::size_t operator()(const EventDedupKey& k) const noexcept;
};

struct DuplicateWindow {
  std::int64_t window_ms = 60'000;  // how long a key is remembered
  std::size_t capacity = 10'000;    // the most sightings kept
  std::deque<std::pair<EventDedupKey, std::int64_t>> order;               // oldest first
  std::unordered_map<EventDedupKey, std::int64_t, EventDedupKeyHash> seen;  // key to its latest sighting
};

// Content fingerprints are trusted for at most this long: two equal
// messages a minute apart are two messages.
inline constexpr std::int64_t kFingerprintWindowMs = 10'000;

// True when the event is new, and then it is remembered; false for a repeat,
// which changes nothing (the first sighting's time stays).
bool first_sighting(DuplicateWindow& w, const Event& e, std::int64_t now_ms);

}  // namespace corvalith::core
