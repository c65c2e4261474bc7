// Global shortcuts on X11: key chords read from accelerator texts
// ("CmdOrCtrl+Alt+Shift+F"), grabbed on the root window of a connection of
// our own (XGrabKey, whatever Caps Lock and Num Lock say), and one handler
// for every press and release, called on the shortcuts' own thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace corvalith::desktop {

inline constexpr std::string_view kShowWindowShortcut = "CmdOrCtrl+Alt+Shift+F";

// Modifier bits as X11 has them.
inline constexpr std::uint32_t kShift = 1U << 0;
inline constexpr std::uint32_t kControl = 1U << 2;
inline constexpr std::uint32_t kAlt = 1U << 3;    // Mod1
inline constexpr std::uint32_t kSuper = 1U << 6;  // Mod4

struct KeyChord {
  std::uint32_t modifiers = 0;
  std::uint64_t keysym = 0;
  auto operator<=>(const KeyChord&) const = default;
};

// Modifiers first, then exactly one key; names are read without regard to case.
[[nodiscard]] std::optional<KeyChord> parse_accelerator(std::string_view text);
// "Ctrl+Alt+Shift+F".
[[nodiscard]] std::string chord_text(KeyChord chord);

struct ShortcutError {
  std::string message;
};
[[nodiscard]] inline const std::string& to_text(const ShortcutError& e) { return e.message; }

using ShortcutHandler = std::function<void(KeyChord chord, bool pressed)>;

class GlobalShortcuts {
 public:
  // `display`: none for $DISPLAY.
  [[nodiscard]] static std::expected<std::unique_ptr<GlobalShortcuts>, ShortcutError> open(const char* display,
                                                                                          ShortcutHandler handler);
  ~GlobalShortcuts();
  GlobalShortcuts(const GlobalShortcuts&) = delete;
  GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

  // Fails when another program holds the chord or the key isn't on this keyboard.
  [[nodiscard]] std::expected<void, ShortcutError> register_chord(KeyChord chord);
  void unregister(KeyChord chord);
  void unregister_all();
  [[nodiscard]] bool is_registered(KeyChord chord) const;

 private:
  struct X;
  GlobalShortcuts(std::unique_ptr<X> x, ShortcutHandler handler);
  void run();
  std::unique_ptr<X> x_;
  ShortcutHandler handler_;
  mutable std::mutex mutex_;
  std::set<KeyChord> registered_;
  std::set<KeyChord> held_;
  int stop_[2]{-1, -1};
  std::thread thread_;
};

}  // namespace corvalith::desktop
