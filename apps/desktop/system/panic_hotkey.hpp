// The panic hotkey: the global shortcut, chosen in the panic settings, that
// switches panic mode. The slot holds the chord this program registered; a
// new text replaces it (the old one let go first), an empty text leaves none.
#pragma once

#include <mutex>
#include <optional>
#include <string_view>

#include "apps/desktop/system/global_shortcuts.hpp"

namespace corvalith::desktop {

class PanicHotkeySlot {
 public:
  // Failures are logged, never handed back.
  void register_hotkey(GlobalShortcuts& shortcuts, std::string_view text);
  [[nodiscard]] bool holds(KeyChord chord) const;

 private:
  mutable std::mutex mutex_;
  std::optional<KeyChord> current_;
};

}  // namespace corvalith::desktop
