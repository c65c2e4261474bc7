/*
 * Turns a writer's size and rate into the list of formats on offer, and converts formats to and
 * from fourcc codes, byte counts and packed 64-bit values. Rates are held as whole 100-ns
 * durations, so each conversion divides integers and rounds down. Values read from outside pass
 * through duration_of_rate and then valid_format before they become a format.
 */
#include "wincam/camera_formats.hpp"

#include <algorithm>
#include <utility>

#include "wincam/camera_ids.hpp"

namespace corvalith::wincam {

namespace {

// The order here is the order in which the sizes and layouts are offered.
constexpr std::pair<std::uint32_t, std::uint32_t> kStandardSizes[] = {{1920, 1080}, {1280, 720}, {640, 360}};
constexpr PixelKind kKinds[] = {PixelKind::Nv12, PixelKind::Yuy2, PixelKind::I420};

}  // namespace

std::uint64_t frame_bytes(const CameraFormat& f) {
  // Widened before multiplying, so that large sizes don't wrap at 32 bits.
  const std::uint64_t pixels = std::uint64_t{f.width} * f.height;
  return f.kind == PixelKind::Yuy2 ? pixels * 2 : pixels * 3 / 2;
}

std::uint32_t fourcc_of_kind(PixelKind kind) {
  switch (kind) {
    case PixelKind::Yuy2:
      return fourcc_of("YUY2");
    case PixelKind::I420:
      return fourcc_of("I420");
    // NV12 leaves the switch and shares the final return, which also gives every path a value.
    case PixelKind::Nv12:
      break;
  }
  return fourcc_of("NV12");
}

std::optional<PixelKind> kind_of_fourcc(std::uint32_t fourcc) {
  for (const auto kind : kKinds) {
    if (fourcc_of_kind(kind) == fourcc) return kind;
  }
  return std::nullopt;
}

bool valid_format(const CameraFormat& f) {
  return f.width >= 2 && f.width <= 3840 && f.height >= 2 && f.height <= 2160 && f.width % 2 == 0 &&
         f.height % 2 == 0 && f.frame_duration >= 83'333 && f.frame_duration <= 10'000'000;
}

std::uint32_t frames_per_second(std::uint64_t d) {
  // 0 and 1 both count as 1, which keeps the division below from dividing by zero.
  const std::uint64_t duration = d < 2 ? 1 : d;
  if (duration > 10'000'000) return 0;
  return static_cast<std::uint32_t>(10'000'000 / duration);
}

std::uint64_t duration_of_rate(std::uint32_t numerator, std::uint32_t denominator) {
  if (numerator == 0 || denominator == 0) return kDefaultFrameDuration;
  // The product of a 32-bit value and 10,000,000 fits in 64 bits. 60/1 gives 166,666, the fraction
  // dropped.
  return std::uint64_t{denominator} * 10'000'000 / numerator;
}

std::vector<CameraFormat> offered_formats(const std::optional<camshare::FrameInfo>& writer) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  std::vector<std::uint64_t> durations;
  // The writer's values go in first, and the searches below then skip a standard size or default
  // duration that is already there.
  if (writer) {
    sizes.emplace_back(writer->width, writer->height);
    durations.push_back(duration_of_rate(writer->rate_num, writer->rate_den));
  }
  for (const auto& size : kStandardSizes) {
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
  }
  if (std::find(durations.begin(), durations.end(), kDefaultFrameDuration) == durations.end()) {
    durations.push_back(kDefaultFrameDuration);
  }
  std::vector<CameraFormat> formats;
  // Three is the number of entries in kKinds.
  formats.reserve(sizes.size() * durations.size() * 3);
  for (const auto& [w, h] : sizes) {
    for (const auto d : durations) {
      for (const auto kind : kKinds) formats.push_back(CameraFormat{d, w, h, kind});
    }
  }
  return formats;
}

std::vector<CameraFormat> with_preferred(std::vector<CameraFormat> formats,
                                         const std::optional<CameraFormat>& preferred) {
  if (!preferred) return formats;
  // Erasing before inserting keeps a format that was already listed from appearing twice.
  std::erase(formats, *preferred);
  formats.insert(formats.begin(), *preferred);
  return formats;
}

std::uint64_t mf_frame_size(const CameraFormat& f) { return std::uint64_t{f.width} << 32 | f.height; }

std::uint64_t mf_frame_rate(const CameraFormat& f) {
  const std::uint64_t d = f.frame_duration < 2 ? 1 : f.frame_duration;
  // The mask keeps a duration wider than 32 bits from spilling into the numerator.
  return std::uint64_t{10'000'000} << 32 | (d & 0xFFFF'FFFFULL);
}

std::optional<CameraFormat> format_from_mf_values(std::optional<std::uint64_t> frame_size,
                                                  std::optional<std::uint64_t> frame_rate) {
  if (!frame_size) return std::nullopt;
  const std::uint64_t rate = frame_rate.value_or(std::uint64_t{30} << 32 | 1);
  // A rate written by mf_frame_rate has 10,000,000 on top, which cancels here and gives the
  // duration back exactly. Extreme rates give durations outside the range and are refused below.
  const CameraFormat f{duration_of_rate(static_cast<std::uint32_t>(rate >> 32), static_cast<std::uint32_t>(rate)),
                       static_cast<std::uint32_t>(*frame_size >> 32), static_cast<std::uint32_t>(*frame_size),
                       PixelKind::Nv12};
  if (!valid_format(f)) return std::nullopt;
  return f;
}

}  // namespace corvalith::wincam
