// What each streaming platform accepts (picture size, frame rate, bitrates,
// codecs, keyframes), and the fitting of a picture and a frame rate into it.
// Pure functions over constant data.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "golive/golive_config.hpp"

namespace corvalith::golive {

inline constexpr std::uint32_t kNoLimit = std::numeric_limits<std::uint32_t>::max();

struct LadderRow {
  std::uint32_t height = 0;  // the short side
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  bool operator==(const LadderRow&) const = default;
};

struct PlatformLimits {
  std::optional<std::uint32_t> recommended_width;   // the long side
  std::optional<std::uint32_t> recommended_height;  // the short side
  std::optional<std::uint32_t> recommended_fps;
  std::string key;
  std::string label;
  std::vector<LadderRow> ladder;  // rising; empty for most platforms
  std::vector<VideoCodec> codecs;  // the preferred one first
  std::uint32_t max_long_side = kNoLimit;
  std::uint32_t max_short_side = kNoLimit;
  std::uint32_t max_fps = kNoLimit;
  std::uint32_t max_kbps = 0;
  std::uint32_t keyframe_s = 2;
  std::uint32_t max_keyframe_s = 2;
  std::uint32_t max_audio_kbps = 0;
  bool requires_cbr = false;
  bool requires_no_bframes = false;  // WebRTC takes no B-frames
  std::uint8_t overflow = 0;  // 2: the platform cuts a stream above its limits off
  bool operator==(const PlatformLimits&) const = default;
};

// Twitch, Kick and YouTube by their kind (YouTube Shorts for a vertical one);
// a custom server by its brand ("x", "facebook", "instagram"); else none.
[[nodiscard]] std::optional<PlatformLimits> platform_stream_limits(DestinationKind platform,
                                                                   std::optional<std::string_view> brand, bool vertical);

// The picture fitted into a box of long side by short side, even sides, the
// aspect kept as well as even sides allow; a portrait picture stays portrait.
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> fit_even_size(std::uint32_t width, std::uint32_t height,
                                                                    std::uint32_t max_long, std::uint32_t max_short);

// The highest rate at most `max` that divides `fps` (60 into 30 gives 30, 50 gives 25).
[[nodiscard]] std::uint32_t fit_frame_rate(std::uint32_t fps, std::uint32_t max);

// "1080p60" for the standard sizes, else "1366×768@30".
[[nodiscard]] std::string standard_resolution_label(std::uint32_t width, std::uint32_t height, std::uint32_t fps);

// "6,000 kbps".
[[nodiscard]] std::string format_kbps(std::uint32_t kbps);
// "4.5 Mbps" below 10, "15 Mbps" from 10 on.
[[nodiscard]] std::string format_mbps(std::uint32_t kbps);

// Display names: "H.264", "HEVC (H.265)", "AV1", "VP9".
[[nodiscard]] std::string_view codec_display_name(VideoCodec codec);

}  // namespace corvalith::golive
