// The camera's formats as Media Foundation media types (NV12 only) and back.
#pragma once

#include <mfidl.h>
#include <windows.h>

#include <optional>

#include "wincam/camera_formats.hpp"

namespace corvalith::wincam {

// A new media type (count 1); the first failing call's error, E_NOINTERFACE
// without the Media Foundation table.
HRESULT mf_media_type_of(const CameraFormat& format, IMFMediaType** out);
[[nodiscard]] std::optional<CameraFormat> format_from_mf_media_type(IMFMediaType* type);

}  // namespace corvalith::wincam
