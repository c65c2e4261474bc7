// The chat message an overlay highlights, behind its own lock.
#pragma once

#include <optional>
#include <utility>

#include "core/chat/pinned_message.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

class ChatHighlight {
 public:
  [[nodiscard]] std::optional<core::PinnedMessage> current() const { return current_.get(); }
  void set(std::optional<core::PinnedMessage> message) { current_.set(std::move(message)); }

  // Takes the highlight down when `shows(message)` holds for it; true when it did.
  template <class Pred>
  bool clear_if(Pred&& shows) {
    std::optional<core::PinnedMessage> taken;  // freed after the lock
    current_.update([&](std::optional<core::PinnedMessage>& h) {
      if (h && shows(*h)) taken = std::exchange(h, std::nullopt);
    });
    return taken.has_value();
  }

 private:
  LockedValue<std::optional<core::PinnedMessage>> current_;
};

}  // namespace corvalith::engine
