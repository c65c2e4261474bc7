/*
 * Judges an output quality in two stages and returns the first rule it breaks. Rules that hold for
 * any destination come first and give Invalid; the platform's caps follow and give
 * OverPlatformLimit, so ignoring the limits skips only the second stage. The bitrate cap for a
 * picture comes from the platform's ladder, while the recommendation note never blocks anything.
 */
#include "golive/limits/output_checks.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

namespace gv = geometry_verdict;
constexpr std::uint32_t kMinKbps = 500;
constexpr std::uint32_t kMaxKbps = 60000;

}  // namespace

GeometryVerdict check_output_geometry(const OutputQuality& q, bool vertical, const Canvas& canvas,
                                      const std::optional<PlatformLimits>& limits, bool ignore_limits) {
  if (canvas.height <= 1 || canvas.width <= 1 || canvas.fps == 0) {
    return gv::Invalid{"Canvas resolution and frame rate must be positive."};
  }
  // Comparing long and short sides lets 1080×1920 pass wherever 1920×1080 does.
  const std::uint32_t longer = std::max(q.width, q.height), shorter = std::min(q.width, q.height);
  if (q.width <= 1 || q.height <= 1 || q.width % 2 != 0 || q.height % 2 != 0 || shorter < 72 || longer < 128) {
    return gv::Invalid{"Resolution must use even dimensions of at least 128×72 (or 72×128)."};
  }
  if (q.width > canvas.width || q.height > canvas.height) {
    return gv::Invalid{fmt::format("Resolution {}×{} cannot exceed the {}×{} canvas.", q.width, q.height, canvas.width,
                                   canvas.height)};
  }
  // A square picture is refused as well.
  if (vertical && q.width >= q.height) {
    return gv::Invalid{"Vertical destinations require portrait dimensions (height > width)."};
  }
  // Turning down 0 here also protects the division below.
  if (q.fps == 0 || q.fps > canvas.fps) {
    return gv::Invalid{fmt::format("FPS ({}) cannot exceed canvas FPS ({}).", q.fps, canvas.fps)};
  }
  // A 60 fps canvas allows 30 or 20 fps but not 24, as 60 % 24 is 12.
  if (canvas.fps % q.fps != 0) {
    return gv::Invalid{fmt::format("FPS ({}) must divide canvas FPS ({}) evenly.", q.fps, canvas.fps)};
  }
  if (q.kbps < kMinKbps || q.kbps > kMaxKbps) {
    return gv::Invalid{fmt::format("Bitrate must be between {} and {} kbps.", kMinKbps, kMaxKbps)};
  }
  if (q.codec == VideoCodec::Vp9) return gv::Invalid{"VP9 is not supported for streaming output."};
  if (!limits || ignore_limits) return gv::Ok{};
  const auto& l = *limits;
  if (longer > l.max_long_side || shorter > l.max_short_side) {
    return gv::OverPlatformLimit{fmt::format("{} accepts at most {}×{} (or {}×{}).", l.label, l.max_long_side,
                                             l.max_short_side, l.max_short_side, l.max_long_side)};
  }
  if (q.fps > l.max_fps) return gv::OverPlatformLimit{fmt::format("{} accepts at most {} fps.", l.label, l.max_fps)};
  const std::uint32_t cap = tier_max_kbps(l, q.width, q.height, q.fps);
  if (q.kbps > cap) {
    return gv::OverPlatformLimit{
        fmt::format("{} accepts at most {} at {}×{}@{} fps.", l.label, format_kbps(cap), q.width, q.height, q.fps)};
  }
  // An unset codec passes, as there is nothing to compare.
  if (!q.codec || std::find(l.codecs.begin(), l.codecs.end(), *q.codec) != l.codecs.end()) return gv::Ok{};
  return gv::OverPlatformLimit{fmt::format("{} does not support {}.", l.label, codec_display_name(*q.codec))};
}

std::uint32_t tier_max_kbps(const PlatformLimits& l, std::uint32_t width, std::uint32_t height, std::uint32_t fps) {
  const std::uint32_t shorter = std::min(width, height);
  for (const auto& row : l.ladder) {
    // Row order matters, as the first match wins. 1280×720 at 60 fps passes over a 720-line row
    // for 30 fps and takes a later 1080-line row for 60.
    if (row.height >= shorter && row.fps >= fps) return std::min(row.kbps, l.max_kbps);
  }
  return l.max_kbps;
}

std::optional<std::string> recommendation_note(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                               const PlatformLimits& l) {
  // Size is compared only when both sides are given. It comes before the frame rate, so a picture
  // above both gets the size note alone.
  if (l.recommended_width && l.recommended_height) {
    const std::uint32_t longer = std::max(width, height), shorter = std::min(width, height);
    if (longer > *l.recommended_width || shorter > *l.recommended_height) {
      return fmt::format("Above {}'s recommended {}p", l.label, *l.recommended_height);
    }
  }
  if (l.recommended_fps && fps > *l.recommended_fps) {
    return fmt::format("Above {}'s recommended {} fps", l.label, *l.recommended_fps);
  }
  return std::nullopt;
}

std::uint32_t encoder_settings_bitrate(const json::Value& settings) {
  if (!settings.is_object() || !settings.contains("bitrate")) return 0;
  const auto& b = settings["bitrate"];
  if (b.is_number_unsigned()) {
    // Clamped before the cast, which would otherwise wrap: 4294967296 would become 0, and here
    // gives 4294967295.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(b.get<std::uint64_t>(), std::numeric_limits<std::uint32_t>::max()));
  }
  if (b.is_number_integer() && b.get<std::int64_t>() >= 0) {
    return static_cast<std::uint32_t>(std::min<std::int64_t>(b.get<std::int64_t>(), std::numeric_limits<std::uint32_t>::max()));
  }
  return 0;
}

}  // namespace corvalith::golive
