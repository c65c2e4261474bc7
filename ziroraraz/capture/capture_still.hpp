// One picture of a display, a window or a camera, taken without a source for the
// pickers: the capture opens, its first picture is kept and the capture closes.
// Each call blocks until that picture or its deadline, so it runs on a blocking worker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ziroraraz/capture/device_opener.hpp"
#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

struct StillPicture {
  std::vector<std::uint8_t> rgba;  // 4 a pixel, rows packed, opaque
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// `width` is the still's width; the height follows the picture's shape.
[[nodiscard]] EngineResult<StillPicture> take_display_still(std::uint32_t index, std::uint32_t width);
[[nodiscard]] EngineResult<StillPicture> take_window_still(std::uint32_t window, std::uint32_t width);
// `device` as a camera source names it: its device file or the kernel's name of it.
[[nodiscard]] EngineResult<StillPicture> take_camera_still(const std::string& device, std::uint32_t width,
                                                           const CaptureDevices& devices = {});

}  // namespace corvalith::ziroraraz
