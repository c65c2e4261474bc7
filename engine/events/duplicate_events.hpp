// The recently seen event keys the event pipeline drops repeats by: 15
// minutes, at most 50,000 keys, behind their own mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/alerts/choice/duplicate_window.hpp"

namespace corvalith::engine {

class DuplicateEvents {
 public:
  DuplicateEvents();

  // True when the event is new (it is remembered then), false for a repeat.
  [[nodiscard]] bool first_sighting(const core::Event& event, std::int64_t now_ms);

  [[nodiscard]] std::int64_t window_ms() const;
  [[nodiscard]] std::size_t capacity() const;

 private:
  mutable std::mutex mutex_;
  core::DuplicateWindow window_;
};

}  // namespace corvalith::engine
