// Whether a recording set to the stream's quality can share the stream's encode, and
// when it can't, the one short sentence that says why (logged with the recording and
// shown with the encode budget).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/kinds/encoder_settings.hpp"

namespace corvalith::studio {

struct StreamVideo {
  EncoderChoice encoder;
  bool rescaled = false;
  std::uint32_t rescale_width = 0;
  std::uint32_t rescale_height = 0;
  bool twitch_enhanced = false;
  bool twitch_vod_track = false;
};

struct RecordingVideo {
  bool same_as_stream = false;
  EncoderChoice encoder;
  bool rescaled = false;
  std::vector<std::uint32_t> tracks;
};

struct EncodeSharingInputs {
  StreamVideo stream;
  RecordingVideo recording;
  std::uint32_t picture_fps = 30;
  std::uint32_t stream_fps = 30;
  bool sources_differ = false;  // some sources are shown only on the stream or only in the recording
};

// None when one encode serves both.
[[nodiscard]] std::optional<std::string> recording_apart_reason(const EncodeSharingInputs& in);

}  // namespace corvalith::studio
