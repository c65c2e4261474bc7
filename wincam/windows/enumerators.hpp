// The filter's pin enumerator and the pin's media-type enumerator, each with its
// position under a lock.
#pragma once

#include <dshow.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "wincam/camera_formats.hpp"

namespace corvalith::wincam {

[[nodiscard]] IEnumPins* make_pin_enumerator(IPin* pin, std::uint64_t position = 0);
[[nodiscard]] IEnumMediaTypes* make_media_type_enumerator(std::shared_ptr<const std::vector<CameraFormat>> formats,
                                                          std::uint64_t position = 0);

}  // namespace corvalith::wincam
