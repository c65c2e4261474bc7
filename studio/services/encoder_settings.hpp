// How one output of the Studio encodes its picture and sound: the encoder's id,
// its options and the bitrates, as the Studio's settings give them for the stream,
// the recording, the replay buffer or an encode group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json/value.hpp"

namespace corvalith::studio {

struct EncoderSettings {
  std::string encoder;
  std::string profile = "high";
  std::string scale_filter = "bicubic";
  std::optional<std::uint32_t> quality;  // a fixed quality (0 to 51) in place of the bitrate
  json::Value encoder_settings = json::Value::object();
  std::optional<std::pair<std::uint32_t, std::uint32_t>> output_size;  // the picture scaled to this size
  std::uint32_t video_kbps = 6000;
  std::uint32_t keyframe_s = 2;
  std::uint32_t audio_kbps = 160;
  bool vbr = false;
  bool capped = false;  // the bitrate is a hard bound, never with `vbr`
  bool b_frames = false;
  friend bool operator==(const EncoderSettings&, const EncoderSettings&) = default;
};

[[nodiscard]] inline EncoderSettings default_encoder_settings(std::string encoder) {
  EncoderSettings s;
  s.encoder = std::move(encoder);
  return s;
}

}  // namespace corvalith::studio
