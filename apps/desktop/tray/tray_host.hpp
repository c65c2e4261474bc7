// Whether this desktop shows tray items at all: a StatusNotifier watcher on
// the session bus with a host registered (KDE and most desktops; stock GNOME
// has none), or an XEmbed system tray, which the indicator falls back to.
// Without either, a window hidden "to the tray" could never be brought back.
#pragma once

#include <string>

namespace corvalith::desktop {

inline constexpr const char* kStatusNotifierWatcher = "org.kde.StatusNotifierWatcher";

struct TrayHost {
  bool present = false;
  std::string why;  // what was found, or what wasn't
};

// Asks the session bus (half a second at most) and the display; the window's
// thread only.
[[nodiscard]] TrayHost find_tray_host();

}  // namespace corvalith::desktop
