/*
 * Swaps one registered global shortcut for another under a mutex that register_hotkey and holds
 * share. current_ is set only as the last step of a successful registration, so holds answers true
 * only for a chord the shortcuts accepted.
 */
#include "apps/desktop/system/panic_hotkey.hpp"

#include <string>
#include <utility>

#include "base/log.hpp"

namespace corvalith::desktop {

namespace {
constexpr base::LogTarget kLog{"corvalith"};
}  // namespace

void PanicHotkeySlot::register_hotkey(GlobalShortcuts& shortcuts, std::string_view text) {
  // Held throughout, so the settings sync and a restore never interleave.
  const std::lock_guard lock(mutex_);
  // Cleared before the first early return, so a failed text leaves no chord instead of the old
  // one.
  if (auto old = std::exchange(current_, std::nullopt)) shortcuts.unregister(*old);
  if (text.empty()) return;
  const auto chord = parse_accelerator(text);
  if (!chord) {
    base::log_warn(kLog, "the panic hotkey isn't a shortcut this computer understands hotkey={} error={}", text,
                   "not a key combination");
    return;
  }
  if (auto registered = shortcuts.register_chord(*chord); !registered) {
    base::log_warn(kLog, "couldn't register the panic hotkey (another app may use it) hotkey={} error={}", text,
                   registered.error().message);
    return;
  }
  current_ = *chord;
}

bool PanicHotkeySlot::holds(KeyChord chord) const {
  const std::lock_guard lock(mutex_);
  return current_ == chord;
}

}  // namespace corvalith::desktop
