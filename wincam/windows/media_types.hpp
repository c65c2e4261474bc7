// The camera's formats as DirectShow media types: the video-info media type, its
// reading back, the stream-capability record, and the list a pin offers, shaped by
// what the writer sends at the moment.
#pragma once

#include <dshow.h>
#include <windows.h>

#include <optional>
#include <vector>

#include "camshare/camera_feed.hpp"
#include "wincam/camera_formats.hpp"
#include "wincam/camera_ids.hpp"

namespace corvalith::wincam {

[[nodiscard]] GUID to_guid(const Guid& id);
[[nodiscard]] Guid from_guid(const GUID& id);

// A feed of the DirectShow section that opens it on demand.
[[nodiscard]] camshare::Feed directshow_feed();

// The offered formats for the writer seen now (one brief look at the shared
// memory), the preferred one first.
[[nodiscard]] std::vector<CameraFormat> pin_formats(const std::optional<CameraFormat>& preferred);

[[nodiscard]] std::optional<CameraFormat> format_from_am_media_type(const AM_MEDIA_TYPE* type,
                                                                    std::uint64_t default_duration);
// Fills `out`; its format block comes from the COM task allocator.
HRESULT am_media_type_of(const CameraFormat& format, AM_MEDIA_TYPE& out);
// A media type record and its block, both from the COM task allocator.
HRESULT new_am_media_type(const CameraFormat& format, AM_MEDIA_TYPE** out);
void free_media_type_block(AM_MEDIA_TYPE& type);
void delete_media_type(AM_MEDIA_TYPE* type);

[[nodiscard]] VIDEO_STREAM_CONFIG_CAPS stream_caps_of(const CameraFormat& format);

}  // namespace corvalith::wincam
