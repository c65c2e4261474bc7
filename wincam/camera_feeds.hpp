// The feeds of the Windows 11 camera: it makes (or opens) a section of its own that
// the camera service and the program can both reach, and reads the DirectShow
// camera's section only when it can't.
#pragma once

#include <string>

#include "camshare/camera_feed.hpp"
#include "camshare/camera_layout.hpp"

namespace corvalith::wincam {

// Holds `section` for good (its header made intact) when it can be made or opened
// writable under `security`; otherwise opens `fallback` read-only on demand.
[[nodiscard]] camshare::Feed media_foundation_feed(const std::string& section = camshare::kWindows11Section,
                                                   const char* security = camshare::kWindows11Security,
                                                   const std::string& fallback = camshare::kDirectShowSection);

}  // namespace corvalith::wincam
