// The desktop program's run from start to quit: the display check, logging,
// crash reports, the single instance, the engine and the local server, the
// tray, the show-window shortcut, the notice relay, the quit signals and the
// main window; then the window's event loop, and the quit sequence after it.
#pragma once

#include <string>
#include <vector>

namespace corvalith::desktop {

inline constexpr const char* kNoDisplayLine =
    "Corvalith needs a graphical display, and none was found (DISPLAY is not set or can't be opened).";

// The application context couldn't be made.
inline constexpr int kContextPanicStatus = 101;

// `args` without the program's path; the process's exit status.
[[nodiscard]] int run_desktop(const std::vector<std::string>& args);

}  // namespace corvalith::desktop
