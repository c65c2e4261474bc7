// Fitting a destination's encode to its platform (auto-fit) and the texts the
// go-live screens show about it: the quality note, the warnings of a stream's
// settings and the upload check.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "golive/golive_config.hpp"
#include "golive/limits/platform_limits.hpp"

namespace corvalith::golive {

// One encode as the go-live planning describes it.
struct EncodeSettings {
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  std::uint32_t canvas_fps = 0;
  std::uint32_t width = 0;  // the output
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;  // video
  VideoCodec codec = VideoCodec::H264;
  std::uint32_t keyframe_s = 2;
  std::uint32_t audio_kbps = 160;
  bool cbr = false;
  bool platform_cbr = false;  // use constant bitrate where a platform asks for it
  bool operator==(const EncodeSettings&) const = default;
};

[[nodiscard]] inline bool encode_settings_equal(const EncodeSettings& a, const EncodeSettings& b) { return a == b; }

struct QualityNote {
  std::string title;
  std::string text;
  std::optional<std::uint32_t> fps;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  std::uint32_t kbps = 0;
  bool separate_encode = false;
  bool operator==(const QualityNote&) const = default;
};

struct AutoFit {
  EncodeSettings settings;
  bool separate_encode = false;
  std::optional<QualityNote> note;
  std::optional<std::string> soft_limit;
};

// The encode a destination gets: its own quality checked against the canvas and
// the platform, or the main encode fitted to the platform. `vertical`: the
// destination is on the vertical canvas.
[[nodiscard]] std::expected<AutoFit, std::string> auto_fit(const EncodeSettings& main,
                                                           const std::optional<PlatformLimits>& limits,
                                                           const DestinationQuality& choice, bool ignore_limits,
                                                           bool vertical = false);

[[nodiscard]] QualityNote auto_fit_note(const PlatformLimits& limits, const EncodeSettings& main,
                                        const EncodeSettings& fitted, bool separate);

// The note for a stream sent as is (capped, H.264, keyframes or CBR), or none.
[[nodiscard]] std::optional<QualityNote> reach_note(const PlatformLimits& limits, std::uint32_t kbps, bool h264_wanted,
                                                    std::uint32_t keyframe_s, bool always);

enum class StreamWarningKind : std::uint8_t { Codec, Bitrate, Keyframe };

struct StreamWarning {
  std::string title;
  std::string text;
  StreamWarningKind kind = StreamWarningKind::Codec;
  std::uint32_t suggested_kbps = 0;  // the bitrate kind only
  bool operator==(const StreamWarning&) const = default;
};

struct StreamSettings {
  std::optional<std::uint32_t> keyframe_interval_ms;
  std::uint32_t kbps = 0;
  std::optional<VideoCodec> codec;
};

// Twitch (unless exempt), YouTube and Kick: codec, keyframes and bitrate, in that order.
[[nodiscard]] std::vector<StreamWarning> platform_warnings(const StreamSettings& settings, DestinationKind platform,
                                                           bool exempt);

struct UploadSummary {
  std::string text;
  std::size_t fit_count = 0;
  std::uint32_t upload_kbps = 0;
  std::uint32_t needed_kbps = 0;
  bool fits = false;
  bool operator==(const UploadSummary&) const = default;
};

// Whether the platforms' bitrates fit the upload with `keep_free_pct` kept free.
[[nodiscard]] UploadSummary upload_summary(std::uint32_t upload_kbps, const std::vector<std::uint32_t>& platform_kbps,
                                           std::uint8_t keep_free_pct);

}  // namespace corvalith::golive
