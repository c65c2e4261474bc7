/*
 * Guards the core duplicate window with a mutex, so checking an event and remembering it is one
 * step and two threads can't both take the same event as new.
 */
#include "engine/events/duplicate_events.hpp"

#include "core/settings/feature_defaults.hpp"

namespace corvalith::engine {

DuplicateEvents::DuplicateEvents() : window_(core::new_windowed_key_set()) {}

bool DuplicateEvents::first_sighting(const core::Event& event, std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  return core::first_sighting(window_, event, now_ms);
}

std::int64_t DuplicateEvents::window_ms() const {
  std::lock_guard lock(mutex_);
  return window_.window_ms;
}

std::size_t DuplicateEvents::capacity() const {
  std::lock_guard lock(mutex_);
  return window_.capacity;
}

}  // namespace corvalith::engine
