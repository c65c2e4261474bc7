/*
 * Holds the limits of the known platforms as constant records, and the arithmetic that brings a
 * picture or a frame rate within them. A platform kind, or a brand for custom servers, selects a
 * record. The size and rate functions take bare numbers, so they work for limits from elsewhere
 * too. The formatting helpers supply the wording that messages about limits share.
 */
#include "golive/limits/platform_limits.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::golive {
namespace {

using C = VideoCodec;

// Many neighbouring arguments have the same type, so a swapped pair would still compile. The
// ladder, the recommended values and requires_no_bframes keep their defaults unless the caller
// sets them afterwards.
PlatformLimits record(std::string key, std::string label, std::uint32_t max_long, std::uint32_t max_short,
                      std::uint32_t max_fps, std::uint32_t kbps, std::uint32_t keyframe_s, std::uint32_t max_keyframe_s,
                      std::uint32_t audio_kbps, std::vector<VideoCodec> codecs, bool cbr, std::uint8_t overflow) {
  PlatformLimits l;
  l.key = std::move(key);
  l.label = std::move(label);
  l.max_long_side = max_long;
  l.max_short_side = max_short;
  l.max_fps = max_fps;
  l.max_kbps = kbps;
  l.keyframe_s = keyframe_s;
  l.max_keyframe_s = max_keyframe_s;
  l.max_audio_kbps = audio_kbps;
  l.codecs = std::move(codecs);
  l.requires_cbr = cbr;
  l.overflow = overflow;
  return l;
}

PlatformLimits twitch() {
  // Size and frame rate have no hard limit here; the values below are recommendations.
  auto l = record("twitch", "Twitch", kNoLimit, kNoLimit, kNoLimit, 6000, 2, 2, 320, {C::H264}, true, 0);
  l.recommended_width = 1920;
  l.recommended_height = 1080;
  l.recommended_fps = 60;
  return l;
}

PlatformLimits facebook() {
  auto l = record("facebook", "Facebook", 1920, 1080, 60, 9000, 2, 2, 128, {C::H264}, true, 3);
  // Rows rise by height and then by frame rate. That order matters because a lookup takes the
  // first row that reaches the picture: 720p60 gives 6000 kbps.
  l.ladder = {{360, 30, 1000}, {360, 60, 1500}, {480, 30, 2000}, {480, 60, 3000},
              {720, 30, 4000}, {720, 60, 6000}, {1080, 30, 6000}, {1080, 60, 9000}};
  return l;
}

std::uint32_t even(std::uint32_t v) { return v & ~1U; }

// The even number nearest to x / y, the lower one on a tie.
std::uint64_t nearest_even(std::uint64_t x, std::uint64_t y) {
  // Rounds to the nearest integer first; an odd result then moves to the closer even neighbour.
  // For 51 / 10, q is 5, the scaled distances are 11 to 4 and 9 to 6, so 6 wins. The divisor must
  // not be 0, which the callers check.
  std::uint64_t q = (x + y / 2) / y;
  if (q % 2 == 1) {
    // Compare x/y with q − 1 and q + 1 by their distances times y.
    const std::uint64_t below = x >= (q - 1) * y ? x - (q - 1) * y : (q - 1) * y - x;
    const std::uint64_t above = (q + 1) * y >= x ? (q + 1) * y - x : x - (q + 1) * y;
    q = above < below ? q + 1 : q - 1;
  }
  return q;
}

}  // namespace

// The kind decides first and the brand is read for custom servers only. Brands match regardless of
// case and surrounding spaces.
std::optional<PlatformLimits> platform_stream_limits(DestinationKind platform, std::optional<std::string_view> brand,
                                                     bool vertical) {
  switch (platform) {
    case DestinationKind::Twitch:
      return twitch();
    case DestinationKind::Kick:
      return record("kick", "Kick", 1920, 1080, 60, 8000, 2, 2, 320, {C::H264}, true, 2);
    case DestinationKind::Youtube:
      if (vertical) {
        return record("youtube_vertical", "YouTube Shorts", 1920, 1080, 60, 15000, 2, 4, 160, {C::H264, C::Hevc, C::Av1},
                      false, 1);
      }
      return record("youtube", "YouTube", 3840, 2160, 60, 51000, 2, 4, 160, {C::H264, C::Hevc, C::Av1}, false, 1);
    case DestinationKind::Custom:
      break;
  }
  if (!brand) return std::nullopt;
  const std::string b = base::ascii_lower(base::trim(*brand));
  if (b == "x") return record("x", "X", 1920, 1080, 60, 12000, 3, 3, 128, {C::H264}, false, 3);
  if (b == "facebook") return facebook();
  if (b == "instagram") return record("instagram", "Instagram", 1280, 720, 30, 4000, 2, 2, 128, {C::H264}, true, 3);
  return std::nullopt;
}

std::pair<std::uint32_t, std::uint32_t> fit_even_size(std::uint32_t width, std::uint32_t height, std::uint32_t max_long,
                                                      std::uint32_t max_short) {
  const std::uint32_t longer = std::max(width, height), shorter = std::min(width, height);
  const auto side = [](std::uint32_t v, std::uint32_t max) {
    std::uint32_t s = even(v);
    if (s < 3) s = 2;
    return std::min(s, even(max));
  };
  const std::uint32_t a = side(longer, max_long), b = side(shorter, max_short);
  std::uint32_t out_long = a, out_short = b;
  // A picture already inside the box is not scaled; its sides are just made even, with 2 as the
  // smallest.
  if (!(longer <= max_long && shorter <= max_short)) {
    // Compares max_long / longer with max_short / shorter without dividing, in 64 bits because
    // kNoLimit would overflow 32. For 1920×1200 into 1920×1080, 2304000 > 2073600, so the short
    // side binds: it becomes 1080 and the long side 1080 * 1920 / 1200 = 1728.
    if (static_cast<std::uint64_t>(max_long) * shorter > static_cast<std::uint64_t>(max_short) * longer) {
      out_short = b;
      std::uint64_t l = shorter == 0 ? a : nearest_even(static_cast<std::uint64_t>(b) * longer, shorter);
      l = std::min<std::uint64_t>(l, std::max<std::uint32_t>(a, 2));
      out_long = static_cast<std::uint32_t>(std::max<std::uint64_t>(l, 2));
    } else {
      out_long = a;
      std::uint64_t s = longer == 0 ? b : nearest_even(static_cast<std::uint64_t>(a) * shorter, longer);
      s = std::min<std::uint64_t>(s, b);
      out_short = static_cast<std::uint32_t>(std::max<std::uint64_t>(s, 2));
    }
  }
  if (width >= height) return {out_long, out_short};
  return {out_short, out_long};
}

std::uint32_t fit_frame_rate(std::uint32_t fps, std::uint32_t max) {
  if (fps == 0) return max == 0 ? 30 : std::min<std::uint32_t>(max, 30);
  if (max == 0 || fps <= max) return fps;
  // Tries divisors upwards from fps / max rounded up, so the first hit is the highest rate. For
  // 144 into 60, k = 3 gives 48. A prime such as 59 runs on to k = fps and gives 1.
  for (std::uint32_t k = (fps + max - 1) / max; k <= fps; ++k) {
    if (fps % k == 0) return std::max<std::uint32_t>(fps / k, 1);
  }
  return max;
}

std::string standard_resolution_label(std::uint32_t width, std::uint32_t height, std::uint32_t fps) {
  static constexpr std::pair<std::uint32_t, std::uint32_t> kStandard[] = {
      {640, 360}, {852, 480}, {854, 480}, {1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  for (const auto& [w, h] : kStandard) {
    if (w == width && h == height) return fmt::format("{}p{}", height, fps);
  }
  return fmt::format("{}×{}@{}", width, height, fps);
}

std::string format_kbps(std::uint32_t kbps) {
  std::string digits = std::to_string(kbps);
  // Works from the right, so each inserted comma shifts only digits already handled. Stopping at 3
  // avoids a leading comma.
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits + " kbps";
}

std::string format_mbps(std::uint32_t kbps) {
  const double m = static_cast<double>(kbps) / 1000.0;
  if (m < 10) return fmt::format("{:.1f} Mbps", m);
  return fmt::format("{:.0f} Mbps", m);
}

std::string_view codec_display_name(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::H264:
      return "H.264";
    case VideoCodec::Hevc:
      return "HEVC (H.265)";
    case VideoCodec::Av1:
      return "AV1";
    case VideoCodec::Vp9:
      return "VP9";
  }
  return "";
}

}  // namespace corvalith::golive
