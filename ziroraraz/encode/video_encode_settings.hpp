// The video encode settings of an output, an extra quality, a bitrate step or a
// benchmark run, their checks, and the FFmpeg command line that encodes raw pictures
// on standard input into H.264 in FLV on standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

enum class RateControl : std::uint8_t {
  Cbr = 0,       // constant bitrate at kbps
  CbrTotal = 1,  // constant bitrate, kbps being picture and sound together
  Vbr = 2,       // average bitrate, no cap
  Quality = 3,   // constant quality from `quality`
  Crf = 4,       // x264's constant rate factor (the software encoder only)
};

struct VideoEncodeSettings {
  RateControl rate_control = RateControl::Cbr;
  std::uint8_t crf = 23;       // 0 lossless .. 51; larger counts as 51
  float quality = 0.7F;        // 0 worst .. 1 best
  std::uint32_t width = 1920;  // even, above 0
  std::uint32_t height = 1080;
  std::uint32_t fps_num = 30;
  std::uint32_t fps_den = 1;
  std::uint32_t kbps = 6000;       // above 0 in every mode
  std::uint32_t keyframe_s = 2;    // 0: 10 s
  std::uint8_t profile = 2;        // 0 baseline, 1 main, 2 high
  std::optional<std::uint8_t> preset;  // index into the x264 presets; used below 9
  std::optional<std::uint8_t> tune;    // index into the x264 tunes; used below 6
  bool hevc = false;
  bool nv12 = true;  // else BGRA
  bool software = false;
  // The pictures go to files only (a recording, a replay buffer), where a few frames
  // of delay cost nothing: x264 then spreads whole frames over its threads instead of
  // slices of one frame, which keeps up at 1080p60 where slices fall behind.
  bool file_only = false;
  friend bool operator==(const VideoEncodeSettings&, const VideoEncodeSettings&) = default;
};

inline constexpr std::string_view kX264Presets[] = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                                    "medium",    "slow",      "slower",   "veryslow"};
inline constexpr std::string_view kX264Tunes[] = {"film", "animation", "grain", "stillimage", "psnr", "zerolatency"};

// The sound's part of a total bitrate: 200 from 2000 up, else min(x/2, x/50 + 160).
[[nodiscard]] std::uint32_t audio_share_kbps(std::uint32_t total_kbps);
// Bytes of one raw picture: W×H×3/2 for NV12, W×H×4 for BGRA, 1 when that is 0.
[[nodiscard]] std::uint64_t raw_picture_bytes(std::uint32_t width, std::uint32_t height, bool nv12);
// 96 MiB of pictures, at least 2 and at most 64.
[[nodiscard]] std::uint32_t video_frame_queue_capacity(std::uint64_t picture_bytes);

[[nodiscard]] std::expected<void, EngineError> check_video_encode_settings(const VideoEncodeSettings& s);

// x264's frame threads for a file's encode: one for each 1080p at 15 fps of picture,
// at least 2 and at most 8.
[[nodiscard]] std::uint32_t x264_frame_threads(const VideoEncodeSettings& s);

// FFmpeg's arguments for the settings and the encoder name; the caller puts
// "-hide_banner" "-loglevel" "error" in front. Unknown encoder names get no tuning.
// A file's libx264 encode keeps every argument but the threading: frame threads in
// place of zerolatency's sliced threads.
[[nodiscard]] std::vector<std::string> build_video_encoder_args(const VideoEncodeSettings& s,
                                                                std::string_view encoder);

}  // namespace corvalith::ziroraraz
