// How an output encodes its picture and sound, before the saved output settings
// are applied: the same defaults for every encoder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace corvalith::studio {

struct EncoderSettings {
  std::string encoder;
  std::string profile = "high";
  std::string scale_filter = "bicubic";
  std::optional<std::uint32_t> quality;  // a fixed quality (0 to 51) in place of the bitrate
  std::map<std::string, std::string> options;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> output_size;
  std::uint32_t video_kbps = 6000;
  std::uint32_t keyframe_s = 2;
  std::uint32_t audio_kbps = 160;
  bool vbr = false;
  bool further = false;   // set only by per-output overrides
  bool b_frames = false;  // for encoders other than x264
  friend bool operator==(const EncoderSettings&, const EncoderSettings&) = default;
};

[[nodiscard]] inline EncoderSettings default_encoder_settings(std::string encoder) {
  EncoderSettings s;
  s.encoder = std::move(encoder);
  return s;
}

}  // namespace corvalith::studio
