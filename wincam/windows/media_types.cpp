#include "wincam/windows/media_types.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "camshare/camera_layout.hpp"

namespace corvalith::wincam {

namespace {

std::uint32_t saturated(std::uint64_t v, std::uint64_t most) { return static_cast<std::uint32_t>(v > most ? most : v); }

}  // namespace

GUID to_guid(const Guid& id) {
  GUID g{};
  g.Data1 = id.data1;
  g.Data2 = id.data2;
  g.Data3 = id.data3;
  std::memcpy(g.Data4, id.data4.data(), 8);
  return g;
}

Guid from_guid(const GUID& g) {
  Guid id{static_cast<std::uint32_t>(g.Data1), g.Data2, g.Data3, {}};
  std::memcpy(id.data4.data(), g.Data4, 8);
  return id;
}

camshare::Feed directshow_feed() {
  return camshare::Feed([] { return camshare::open_section_for_reading(camshare::kDirectShowSection); });
}

std::vector<CameraFormat> pin_formats(const std::optional<CameraFormat>& preferred) {
  std::optional<camshare::FrameInfo> writer;
  {
    auto feed = directshow_feed();
    writer = feed.peek(camshare::now_ms());
  }
  return with_preferred(offered_formats(writer), preferred);
}

std::optional<CameraFormat> format_from_am_media_type(const AM_MEDIA_TYPE* mt, std::uint64_t default_duration) {
  if (mt == nullptr || !IsEqualGUID(mt->majortype, MEDIATYPE_Video) || !IsEqualGUID(mt->formattype, FORMAT_VideoInfo) ||
      mt->pbFormat == nullptr || mt->cbFormat < sizeof(VIDEOINFOHEADER)) {
    return std::nullopt;
  }
  VIDEOINFOHEADER info;
  std::memcpy(&info, mt->pbFormat, sizeof info);
  const auto kind = kind_of_fourcc(info.bmiHeader.biCompression);
  if (!kind || !IsEqualGUID(mt->subtype, to_guid(fourcc_subtype(fourcc_of_kind(*kind))))) return std::nullopt;
  const auto magnitude = [](LONG v) { return static_cast<std::uint32_t>(v < 0 ? -static_cast<std::int64_t>(v) : v); };
  CameraFormat f{info.AvgTimePerFrame > 0 ? static_cast<std::uint64_t>(info.AvgTimePerFrame) : default_duration,
                 magnitude(info.bmiHeader.biWidth), magnitude(info.bmiHeader.biHeight), *kind};
  if (!valid_format(f)) return std::nullopt;
  return f;
}

HRESULT am_media_type_of(const CameraFormat& f, AM_MEDIA_TYPE& out) {
  out = AM_MEDIA_TYPE{};
  auto* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
  if (info == nullptr) return E_OUTOFMEMORY;
  *info = VIDEOINFOHEADER{};
  const std::uint64_t bytes = frame_bytes(f);
  const std::uint64_t fps = frames_per_second(f.frame_duration);
  const std::uint64_t bits = bytes * 8 > 0xFFFFFFFFULL ? 0xFFFFFFFFULL : bytes * 8;
  info->dwBitRate = saturated(bits * (fps == 0 ? 1 : fps), 0xFFFFFFFFULL);
  info->AvgTimePerFrame = static_cast<REFERENCE_TIME>(f.frame_duration);
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = static_cast<LONG>(f.width);
  info->bmiHeader.biHeight = static_cast<LONG>(f.height);
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = f.kind == PixelKind::Yuy2 ? 16 : 12;
  info->bmiHeader.biCompression = fourcc_of_kind(f.kind);
  info->bmiHeader.biSizeImage = static_cast<DWORD>(bytes);

  out.majortype = MEDIATYPE_Video;
  out.subtype = to_guid(fourcc_subtype(fourcc_of_kind(f.kind)));
  out.bFixedSizeSamples = TRUE;
  out.bTemporalCompression = FALSE;
  out.lSampleSize = static_cast<ULONG>(bytes);
  out.formattype = FORMAT_VideoInfo;
  out.pUnk = nullptr;
  out.cbFormat = sizeof(VIDEOINFOHEADER);
  out.pbFormat = reinterpret_cast<BYTE*>(info);
  return S_OK;
}

HRESULT new_am_media_type(const CameraFormat& format, AM_MEDIA_TYPE** out) {
  auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (mt == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = am_media_type_of(format, *mt);
  if (FAILED(hr)) {
    CoTaskMemFree(mt);
    return hr;
  }
  *out = mt;
  return S_OK;
}

void free_media_type_block(AM_MEDIA_TYPE& mt) {
  if (mt.cbFormat != 0 || mt.pbFormat != nullptr) CoTaskMemFree(mt.pbFormat);
  mt.cbFormat = 0;
  mt.pbFormat = nullptr;
  if (mt.pUnk != nullptr) {
    mt.pUnk->Release();
    mt.pUnk = nullptr;
  }
}

void delete_media_type(AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return;
  free_media_type_block(*mt);
  CoTaskMemFree(mt);
}

VIDEO_STREAM_CONFIG_CAPS stream_caps_of(const CameraFormat& f) {
  VIDEO_STREAM_CONFIG_CAPS caps{};
  const SIZE size{static_cast<LONG>(f.width), static_cast<LONG>(f.height)};
  caps.guid = FORMAT_VideoInfo;
  caps.VideoStandard = 0;
  caps.InputSize = caps.MinCroppingSize = caps.MaxCroppingSize = caps.MinOutputSize = caps.MaxOutputSize = size;
  caps.CropGranularityX = caps.CropGranularityY = caps.CropAlignX = caps.CropAlignY = 1;
  caps.OutputGranularityX = caps.OutputGranularityY = 1;
  caps.MinFrameInterval = caps.MaxFrameInterval = static_cast<LONGLONG>(f.frame_duration);
  constexpr std::uint64_t kMost = std::numeric_limits<LONG>::max();
  const std::uint64_t bits = frame_bytes(f) * 8 > kMost ? kMost : frame_bytes(f) * 8;
  caps.MinBitsPerSecond = caps.MaxBitsPerSecond =
      static_cast<LONG>(saturated(bits * frames_per_second(f.frame_duration), kMost));
  return caps;
}

}  // namespace corvalith::wincam
