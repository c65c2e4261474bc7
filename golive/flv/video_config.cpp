/*
 * Turns AVC and HEVC video tags into start-code form. parse_video_config picks the codec and
 * passes the record behind the 5-byte tag header to parse_avc or parse_hevc, which copy parameter
 * sets through take_nal. The resulting VideoConfig then has to accompany each frame of that stream
 * into video_tag_to_annexb, which needs its length size, codec and parameter sets.
 */
#include "golive/flv/video_config.hpp"

#include <array>

#include "golive/flv/video_tag.hpp"

namespace corvalith::golive {
namespace {

constexpr std::array<std::uint8_t, 4> kStartCode{0, 0, 0, 1};
constexpr std::array<std::uint8_t, 6> kAvcDelimiter{0, 0, 0, 1, 0x09, 0xF0};
constexpr std::array<std::uint8_t, 7> kHevcDelimiter{0, 0, 0, 1, 0x46, 0x01, 0x50};
constexpr std::size_t kHeaderBytes = 5;

void append_nal(Bytes& out, ByteView nal) {
  put_bytes(out, kStartCode);
  put_bytes(out, nal);
}

// One length-prefixed NAL unit at `at`, or false when it runs past the end.
bool take_nal(ByteView record, std::size_t& at, Bytes& out) {
  if (at + 2 > record.size()) return false;
  const std::size_t length = be16(record, at);
  at += 2;
  if (at + length > record.size()) return false;
  append_nal(out, record.subspan(at, length));
  at += length;
  return true;
}

std::optional<VideoConfig> parse_avc(ByteView record) {
  if (record.size() < 6) return std::nullopt;  // the body holds at least 11 bytes
  VideoConfig c;
  // The low two bits hold the size minus one, so 0xFF gives 4 and the result stays within 1 to 4.
  c.nal_length_size = static_cast<std::uint8_t>((record[4] & 3) + 1);
  std::size_t at = 6;
  for (unsigned i = 0, n = record[5] & 0x1F; i < n; ++i) {
    if (!take_nal(record, at, c.param_sets)) return std::nullopt;
  }
  // The PPS count byte must exist even when it is 0; a record that ends after its SPS units is
  // refused.
  if (at >= record.size()) return std::nullopt;
  const unsigned pps = record[at++];
  for (unsigned i = 0; i < pps; ++i) {
    if (!take_nal(record, at, c.param_sets)) return std::nullopt;
  }
  return c;
}

std::optional<VideoConfig> parse_hevc(ByteView record) {
  if (record.size() < 23) return std::nullopt;  // the body holds at least 28 bytes
  VideoConfig c;
  c.hevc = true;
  c.nal_length_size = static_cast<std::uint8_t>((record[21] & 3) + 1);
  std::size_t at = 23;
  for (unsigned a = 0, arrays = record[22]; a < arrays; ++a) {
    if (at + 3 > record.size()) return std::nullopt;
    // Each array opens with a type byte, which is passed over, and a two-byte unit count.
    const std::size_t count = be16(record, at + 1);
    at += 3;
    for (std::size_t i = 0; i < count; ++i) {
      if (!take_nal(record, at, c.param_sets)) return std::nullopt;
    }
  }
  return c;
}

}  // namespace

bool is_video_sequence_start(ByteView tag) {
  if (tag.empty()) return false;
  if (tag[0] & 0x80) return (tag[0] & 0x0F) == 0;
  const unsigned codec = tag[0] & 0x0F;
  return (codec == 7 || codec == 12) && tag.size() >= 2 && tag[1] == 0;
}

std::optional<VideoConfig> parse_video_config(ByteView tag) {
  if (tag.empty()) return std::nullopt;
  bool hevc = false;
  if (tag[0] & 0x80) {
    const auto codec = codec_of_fourcc(tag);
    if (codec != VideoCodec::H264 && codec != VideoCodec::Hevc) return std::nullopt;
    hevc = codec == VideoCodec::Hevc;
  } else {
    const unsigned id = tag[0] & 0x0F;
    if (id != 7 && id != 12) return std::nullopt;
    hevc = id == 12;
  }
  if (hevc) {
    // 28 is the 5-byte tag header plus the 23 fixed bytes parse_hevc reads; for AVC the sum is 5 +
    // 6 = 11.
    if (tag.size() < 28) return std::nullopt;
    return parse_hevc(tag.subspan(kHeaderBytes));
  }
  if (tag.size() < 11) return std::nullopt;
  return parse_avc(tag.subspan(kHeaderBytes));
}

std::optional<AnnexbFrame> video_tag_to_annexb(const VideoConfig& config, ByteView tag, bool with_aud) {
  if (tag.empty()) return std::nullopt;
  AnnexbFrame frame;
  std::size_t data_at = 0;
  if (tag[0] & 0x80) {
    const unsigned packet_type = tag[0] & 0x0F;
    // The enhanced flag shares this nibble with the frame type, so the mask removes it: 0x91 gives
    // type 1, a keyframe.
    frame.keyframe = ((tag[0] >> 4) & 7) == 1;
    if (packet_type == 1 && tag.size() >= 8) {
      // Moving the 24-bit value to the top and shifting back extends its sign: 0xFFFFEC becomes
      // -20.
      frame.cts_ms = static_cast<std::int32_t>(be24(tag, 5) << 8) >> 8;
      data_at = 8;
    } else if (packet_type == 3 && tag.size() >= 5) {
      // Packet type 3 carries no composition time, so cts_ms stays 0 and the data starts right
      // behind the FourCC.
      data_at = 5;
    } else {
      return std::nullopt;
    }
  } else {
    if (tag.size() < 5 || tag[1] != 1) return std::nullopt;
    frame.keyframe = (tag[0] >> 4) == 1;
    frame.cts_ms = static_cast<std::int32_t>(be24(tag, 2) << 8) >> 8;
    data_at = 5;
  }
  const ByteView data = tag.subspan(data_at);
  frame.data.reserve(data.size() + config.param_sets.size() + 16);
  if (with_aud) {
    if (config.hevc) {
      put_bytes(frame.data, kHevcDelimiter);
    } else {
      put_bytes(frame.data, kAvcDelimiter);
    }
  }
  if (frame.keyframe) put_bytes(frame.data, config.param_sets);
  const std::size_t n = config.nal_length_size;
  std::size_t at = 0;
  while (at + n <= data.size()) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < n; ++i) length = length << 8 | data[at + i];
    at += n;
    // The loop condition keeps `at` within the data, so the subtraction can't wrap. Units copied
    // before the cut are kept and the frame is still returned.
    if (length > data.size() - at) break;
    append_nal(frame.data, data.subspan(at, length));
    at += length;
  }
  return frame;
}

}  // namespace corvalith::golive
