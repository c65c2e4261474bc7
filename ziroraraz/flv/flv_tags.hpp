// FLV and Enhanced RTMP tag bodies: the few header bytes (codec, packet type, frame
// type, composition time) in front of an encoded payload. The pipeline pairs each
// body with its tag type and time stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvalith::ziroraraz {

// An encoded video packet as the tag builders read it; times in µs.
struct EncodedVideoPacket {
  std::vector<std::uint8_t> payload;
  std::int64_t pts_us = 0;
  std::int64_t dts_us = 0;
  bool keyframe = false;
};

struct VideoTagBody {
  std::vector<std::uint8_t> body;
  // The tag time stamp (dts in ms); none when it would not fit 32 bits of ms.
  std::optional<std::uint32_t> timestamp_ms;
};

// Classic FLV AAC sequence header around an AudioSpecificConfig.
[[nodiscard]] std::vector<std::uint8_t> flv_aac_header_body(std::span<const std::uint8_t> config);
// AAC on one track, Enhanced RTMP multitrack form.
[[nodiscard]] std::vector<std::uint8_t> ertmp_track_audio_body(std::uint8_t track, bool sequence_start,
                                                               std::span<const std::uint8_t> payload);
// AVC on one track, Enhanced RTMP multitrack form.
[[nodiscard]] VideoTagBody ertmp_track_avc_body(std::uint8_t track, const EncodedVideoPacket& packet,
                                                std::int64_t base_us);
// Single-track video: Enhanced RTMP HEVC, or classic FLV AVC.
[[nodiscard]] VideoTagBody flv_video_body(bool hevc, const EncodedVideoPacket& packet, std::int64_t base_us);

}  // namespace corvalith::ziroraraz
