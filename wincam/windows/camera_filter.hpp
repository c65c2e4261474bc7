// The DirectShow camera: a live video-capture source filter with one output pin,
// "Capture". It delivers frames from the moment it is paused, never cues or
// prerolls, and has no end of stream.
#pragma once

#include <dshow.h>
#include <windows.h>

namespace corvalith::wincam {

// A new filter with its pin (count 1), or null when memory runs out.
[[nodiscard]] IBaseFilter* make_camera_filter();

}  // namespace corvalith::wincam
