#include "wincam/windows/mf_media_types.hpp"

#include <mfapi.h>

#include "wincam/windows/mf_functions.hpp"

namespace corvalith::wincam {

HRESULT mf_media_type_of(const CameraFormat& f, IMFMediaType** out) {
  *out = nullptr;
  const auto* mf = load_mf_functions();
  if (mf == nullptr) return E_NOINTERFACE;
  IMFMediaType* type = nullptr;
  HRESULT hr = mf->create_media_type(&type);
  if (FAILED(hr)) return hr;
  if (type == nullptr) return E_POINTER;
  // In this order; the first failing call ends it.
  if (SUCCEEDED(hr)) hr = type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  if (SUCCEEDED(hr)) hr = type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_NV12);
  if (SUCCEEDED(hr)) hr = type->SetUINT64(MF_MT_FRAME_SIZE, mf_frame_size(f));
  if (SUCCEEDED(hr)) hr = type->SetUINT64(MF_MT_FRAME_RATE, mf_frame_rate(f));
  if (SUCCEEDED(hr)) hr = type->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, std::uint64_t{1} << 32 | 1);
  if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
  if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, 1);
  if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_FIXED_SIZE_SAMPLES, 1);
  if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_SAMPLE_SIZE, static_cast<UINT32>(frame_bytes(f)));
  if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_DEFAULT_STRIDE, f.width);
  if (FAILED(hr)) {
    type->Release();
    return hr;
  }
  *out = type;
  return S_OK;
}

std::optional<CameraFormat> format_from_mf_media_type(IMFMediaType* type) {
  if (type == nullptr) return std::nullopt;
  UINT64 size = 0;
  UINT64 rate = 0;
  std::optional<std::uint64_t> frame_size;
  std::optional<std::uint64_t> frame_rate;
  if (SUCCEEDED(type->GetUINT64(MF_MT_FRAME_SIZE, &size))) frame_size = size;
  if (SUCCEEDED(type->GetUINT64(MF_MT_FRAME_RATE, &rate))) frame_rate = rate;
  return format_from_mf_values(frame_size, frame_rate);
}

}  // namespace corvalith::wincam
