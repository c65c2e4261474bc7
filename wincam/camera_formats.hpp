// The picture formats the camera offers and accepts: the writer's own size and
// rate first, then three standard sizes, each at the writer's rate and at 30
// frames per second, in the three pixel layouts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "camshare/camera_pictures.hpp"
#include "camshare/camera_reader.hpp"

namespace corvalith::wincam {

using camshare::PixelKind;

inline constexpr std::uint64_t kDefaultFrameDuration = 333'333;  // 100-ns units: 30 frames per second

struct CameraFormat {
  std::uint64_t frame_duration = kDefaultFrameDuration;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelKind kind = PixelKind::Nv12;
  friend bool operator==(const CameraFormat&, const CameraFormat&) = default;
};

[[nodiscard]] std::uint64_t frame_bytes(const CameraFormat& format);
[[nodiscard]] std::uint32_t fourcc_of_kind(PixelKind kind);
[[nodiscard]] std::optional<PixelKind> kind_of_fourcc(std::uint32_t fourcc);

// 2..3840 × 2..2160, both even, 83,333..10,000,000 (120 down to 1 frame per second).
[[nodiscard]] bool valid_format(const CameraFormat& format);
[[nodiscard]] std::uint32_t frames_per_second(std::uint64_t frame_duration);
// A rate of numerator/denominator as a frame duration; 333,333 when either is 0.
[[nodiscard]] std::uint64_t duration_of_rate(std::uint32_t numerator, std::uint32_t denominator);

[[nodiscard]] std::vector<CameraFormat> offered_formats(const std::optional<camshare::FrameInfo>& writer);
// The offered formats with the preferred one (when given) moved or put first.
[[nodiscard]] std::vector<CameraFormat> with_preferred(std::vector<CameraFormat> formats,
                                                       const std::optional<CameraFormat>& preferred);

// A Media Foundation type's packed values: the frame size is the width in the high and
// the height in the low 32 bits; the rate is 10,000,000 over the duration (1 below 2).
[[nodiscard]] std::uint64_t mf_frame_size(const CameraFormat& format);
[[nodiscard]] std::uint64_t mf_frame_rate(const CameraFormat& format);
// An NV12 format from a type's frame size and rate (30/1 when it has none); nothing
// without a size or when the format isn't one the camera accepts.
[[nodiscard]] std::optional<CameraFormat> format_from_mf_values(std::optional<std::uint64_t> frame_size,
                                                                std::optional<std::uint64_t> frame_rate);

}  // namespace corvalith::wincam
