// The Windows 11 camera's activation object: the attribute store the camera service
// fills, and the one media source it activates and keeps until it is shut down or
// detached.
#pragma once

#include <mfobjects.h>
#include <windows.h>

namespace corvalith::wincam {

// Takes the store over; a new object (count 1), or null when memory runs out (the
// store is then released).
[[nodiscard]] IMFActivate* make_camera_activate(IMFAttributes* store);

}  // namespace corvalith::wincam
