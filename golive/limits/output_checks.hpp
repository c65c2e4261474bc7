// Checks of an output quality against the Studio canvas and a platform's
// limits, the platform's bitrate cap for a size and frame rate, the note when a
// quality is above a platform's recommendation, and the bitrate of a Twitch
// enhanced-broadcasting encoder configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/json/value_fwd.hpp"
#include "golive/golive_config.hpp"
#include "golive/limits/platform_limits.hpp"

namespace corvalith::golive {

struct OutputQuality {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  std::optional<VideoCodec> codec;
};

struct Canvas {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
};

namespace geometry_verdict {
struct Ok {};
struct Invalid {
  std::string message;  // the quality can't work
};
struct OverPlatformLimit {
  std::string message;  // it works, but the platform doesn't take it
};
}  // namespace geometry_verdict
using GeometryVerdict = std::variant<geometry_verdict::Ok, geometry_verdict::Invalid, geometry_verdict::OverPlatformLimit>;

[[nodiscard]] GeometryVerdict check_output_geometry(const OutputQuality& quality, bool vertical, const Canvas& canvas,
                                                    const std::optional<PlatformLimits>& limits, bool ignore_limits);

// The first ladder row whose short side and frame rate reach the picture's,
// capped at max_kbps; max_kbps when none does or there is no ladder.
[[nodiscard]] std::uint32_t tier_max_kbps(const PlatformLimits& limits, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t fps);

// "Above Twitch's recommended 1080p" (sides compared long to long, short to
// short) or "Above X's recommended 30 fps"; none within the recommendation.
[[nodiscard]] std::optional<std::string> recommendation_note(std::uint32_t width, std::uint32_t height,
                                                             std::uint32_t fps, const PlatformLimits& limits);

// The "bitrate" of the settings object when it is a non-negative integer, else 0.
[[nodiscard]] std::uint32_t encoder_settings_bitrate(const json::Value& settings);

}  // namespace corvalith::golive
