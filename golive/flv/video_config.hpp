// A video sequence header read for re-packing (MPEG-TS, RTP): the parameter
// sets in Annex-B form and the NAL length size, and coded frames turned into
// Annex-B access units.
#pragma once

#include <cstdint>
#include <optional>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

struct VideoConfig {
  Bytes param_sets;  // every parameter set of the record, each behind 00 00 00 01, in record order
  std::uint8_t nal_length_size = 4;  // 1 to 4
  bool hevc = false;
  bool operator==(const VideoConfig&) const = default;
};

// Whether a tag body is a sequence start: enhanced packet type 0, or legacy AVC
// or HEVC with byte 1 = 0.
[[nodiscard]] bool is_video_sequence_start(ByteView tag);

// The record of an AVC or HEVC sequence start (legacy codec 7 or 12, enhanced
// "avc1" or "hvc1"); none for other codecs or a record that runs short.
[[nodiscard]] std::optional<VideoConfig> parse_video_config(ByteView tag);

struct AnnexbFrame {
  std::int32_t cts_ms = 0;
  bool keyframe = false;
  Bytes data;
  bool operator==(const AnnexbFrame&) const = default;
};

// A coded-frame tag as one access unit: an access unit delimiter first when
// asked, the parameter sets before a keyframe, then each NAL unit behind a
// start code; NAL units stop quietly at the first that runs past the end.
[[nodiscard]] std::optional<AnnexbFrame> video_tag_to_annexb(const VideoConfig& config, ByteView tag, bool with_aud);

}  // namespace corvalith::golive
