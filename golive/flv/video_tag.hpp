// Readers of FLV video tag bodies as the hub carries them: byte 0 is the video
// header byte, in the legacy form (frame type in bits 4-7, codec id in bits
// 0-3) or the enhanced one (bit 7 set: frame type in bits 4-6, packet type in
// bits 0-3, a FourCC in bytes 1-4).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "golive/golive_config.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

// The picture size an AVC sequence header's first usable SPS gives, legacy
// (codec id 7) or enhanced ("avc1"); none for anything else.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> avc_picture_size(ByteView tag);

// What a reader knows of the video it sends.
struct VideoDescription {
  std::optional<VideoCodec> codec;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  bool operator==(const VideoDescription&) const = default;
};

// Takes the codec any tag names and the size an AVC sequence header gives.
void note_flv_video_codec(VideoDescription& description, ByteView tag);

// The codec an enhanced header's FourCC names ("avc1", "hvc1", "av01", "vp09").
[[nodiscard]] std::optional<VideoCodec> codec_of_fourcc(ByteView tag);

// The track id of a one-track enhanced multitrack tag (byte 6), else 0.
[[nodiscard]] std::uint8_t video_track_of(ByteView tag);

// Bit reading of an SPS (exposed for its tests): most significant bit first,
// each failing when the bits run out or the value does not fit.
class SpsBits {
 public:
  explicit SpsBits(ByteView rbsp) : data_(rbsp) {}
  [[nodiscard]] std::optional<std::uint32_t> bits(unsigned n);
  [[nodiscard]] std::optional<std::uint8_t> read_bits_u8() {
    auto v = bits(8);
    return v ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*v)) : std::nullopt;
  }
  [[nodiscard]] std::optional<std::uint32_t> read_exp_golomb();
  [[nodiscard]] std::optional<std::int32_t> read_exp_golomb_signed();
  [[nodiscard]] bool skip_scaling_list(unsigned entries);

 private:
  ByteView data_;
  std::size_t byte_ = 0;
  unsigned bit_ = 0;
};

// The SPS payload after its NAL header with emulation-prevention bytes taken out.
[[nodiscard]] Bytes sps_rbsp(ByteView nal_after_header);

}  // namespace corvalith::golive
