/*
 * Finds the codec, track and picture size a video tag declares. For the size, avc_picture_size
 * walks the SPS units of an AVC sequence header, sps_rbsp strips the escape bytes, and sps_size
 * reads the fields in order through SpsBits. The reader has a single forward position, so even
 * unneeded fields must be read to reach the dimensions. A failed read gives no size for that SPS.
 */
#include "golive/flv/video_tag.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <limits>

namespace corvalith::golive {
namespace {

constexpr std::uint8_t kAvcCodecId = 7;
constexpr std::uint8_t kHevcCodecId = 12;
constexpr std::uint8_t kEnhanced = 0x80;
constexpr std::uint8_t kSpsNalType = 7;
// Five tag bytes plus the record's six fixed bytes, which keeps record[5] in range in
// avc_picture_size.
constexpr std::size_t kMinRecordTag = 11;
// Profiles whose SPS carries the chroma and bit-depth fields (H.264 7.3.2.1.1).
constexpr std::array<std::uint32_t, 12> kHighProfiles{100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134};
constexpr std::uint32_t kHighProfile135 = 135;

bool fourcc_is(ByteView tag, std::string_view code) {
  return tag.size() >= 5 && std::equal(code.begin(), code.end(), tag.begin() + 1,
                                       [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

bool is_avc_sequence_header(ByteView tag) {
  if (tag.size() < 5) return false;
  if ((tag[0] & kEnhanced) == 0) return (tag[0] & 0x0F) == kAvcCodecId && tag[1] == 0;
  return (tag[0] & 0x0F) == 0 && fourcc_is(tag, "avc1");
}

// Width and height of one SPS, or none when it doesn't parse or gives a zero side.
std::optional<std::pair<std::uint32_t, std::uint32_t>> sps_size(ByteView nal) {
  // The first byte is the NAL header, so the caller must pass a non-empty unit. Escape bytes have
  // to go before any bit is read, or every field behind one would shift.
  const Bytes rbsp = sps_rbsp(nal.subspan(1));
  SpsBits r(rbsp);
  const auto profile = r.read_bits_u8();
  if (!profile || !r.read_bits_u8() || !r.read_bits_u8() || !r.read_exp_golomb()) return std::nullopt;
  // Profiles that don't carry the chroma field mean 4:2:0, which is value 1.
  std::uint32_t chroma = 1;
  bool separate_planes = false;
  const bool high = std::find(kHighProfiles.begin(), kHighProfiles.end(), *profile) != kHighProfiles.end() ||
                    *profile == kHighProfile135;
  if (high) {
    const auto c = r.read_exp_golomb();
    if (!c || *c > 3) return std::nullopt;
    chroma = *c;
    if (chroma == 3) {
      const auto s = r.bits(1);
      if (!s) return std::nullopt;
      separate_planes = *s == 1;
    }
    if (!r.read_exp_golomb() || !r.read_exp_golomb() || !r.bits(1)) return std::nullopt;
    const auto matrix = r.bits(1);
    if (!matrix) return std::nullopt;
    if (*matrix == 1) {
      // 4:4:4 has 12 possible lists and the other formats 8. The first six hold 16 entries and the
      // rest 64.
      const unsigned lists = chroma == 3 ? 12 : 8;
      for (unsigned i = 0; i < lists; ++i) {
        const auto present = r.bits(1);
        if (!present) return std::nullopt;
        if (*present == 1 && !r.skip_scaling_list(i < 6 ? 16 : 64)) return std::nullopt;
      }
    }
  }
  if (!r.read_exp_golomb()) return std::nullopt;  // log2_max_frame_num_minus4
  const auto poc_type = r.read_exp_golomb();
  if (!poc_type) return std::nullopt;
  // Type 0 has one further field, type 1 a list of offsets, and type 2 nothing. Any other value
  // fails the SPS.
  if (*poc_type == 0) {
    if (!r.read_exp_golomb()) return std::nullopt;
  } else if (*poc_type == 1) {
    if (!r.bits(1) || !r.read_exp_golomb_signed() || !r.read_exp_golomb_signed()) return std::nullopt;
    const auto cycle = r.read_exp_golomb();
    // The count comes from the stream, so this limit bounds the loop below.
    if (!cycle || *cycle > 256) return std::nullopt;
    for (std::uint32_t i = 0; i < *cycle; ++i) {
      if (!r.read_exp_golomb_signed()) return std::nullopt;
    }
  } else if (*poc_type != 2) {
    return std::nullopt;
  }
  if (!r.read_exp_golomb() || !r.bits(1)) return std::nullopt;
  const auto width_mbs = r.read_exp_golomb();
  const auto height_units = r.read_exp_golomb();
  const auto frame_mbs_only = r.bits(1);
  if (!width_mbs || !height_units || !frame_mbs_only) return std::nullopt;
  // This extra flag is present only when frame_mbs_only is 0; skipping it would misalign the
  // cropping fields.
  if (*frame_mbs_only == 0 && !r.bits(1)) return std::nullopt;
  if (!r.bits(1)) return std::nullopt;  // direct_8x8_inference_flag
  const auto cropping = r.bits(1);
  if (!cropping) return std::nullopt;
  std::uint64_t left = 0, right = 0, top = 0, bottom = 0;
  if (*cropping == 1) {
    const auto l = r.read_exp_golomb(), rr = r.read_exp_golomb(), t = r.read_exp_golomb(), b = r.read_exp_golomb();
    if (!l || !rr || !t || !b) return std::nullopt;
    left = *l, right = *rr, top = *t, bottom = *b;
  }
  // 1 for frame-only video, else 2, because the height is then counted in field units that cover
  // twice the lines.
  const std::uint64_t field = 2 - *frame_mbs_only;
  std::uint64_t unit_x = 1, unit_y = field;
  if (!separate_planes && chroma == 1) {
    unit_x = 2, unit_y = 2 * field;
  } else if (!separate_planes && chroma == 2) {
    unit_x = 2, unit_y = field;
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // For 1080p, 119 gives (119 + 1) * 16 = 1920 wide and 67 gives 1088 high. With 4:2:0 and
  // frame-only coding unit_y is 2, so a bottom crop of 4 removes 8 lines and leaves 1080.
  const std::uint64_t full_w = (static_cast<std::uint64_t>(*width_mbs) + 1) * 16;
  const std::uint64_t full_h = field * (static_cast<std::uint64_t>(*height_units) + 1) * 16;
  const std::uint64_t crop_w = unit_x * (left + right);
  const std::uint64_t crop_h = unit_y * (top + bottom);
  // The sums are 64-bit, so this test sees true values and the casts below lose nothing. The next
  // test stops the unsigned subtractions from wrapping.
  if (full_w > kMax || full_h > kMax || crop_w > kMax || crop_h > kMax) return std::nullopt;
  if (crop_w > full_w || crop_h > full_h) return std::nullopt;
  const auto w = static_cast<std::uint32_t>(full_w - crop_w);
  const auto h = static_cast<std::uint32_t>(full_h - crop_h);
  if (w == 0 || h == 0) return std::nullopt;
  return std::pair{w, h};
}

}  // namespace

// Reads from the highest bit of each byte down. Zero bits give 0 even at the end of the data,
// which read_exp_golomb relies on for a code without leading zeros.
std::optional<std::uint32_t> SpsBits::bits(unsigned n) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (byte_ >= data_.size()) return std::nullopt;
    v = v << 1 | ((data_[byte_] >> (7 - bit_)) & 1U);
    if (++bit_ == 8) bit_ = 0, ++byte_;
  }
  return v;
}

// Counts zeros up to the first 1, then reads that many more bits: 00101 has two zeros and a rest
// of 01, so the value is 4 - 1 + 1 = 4. Over 31 zeros is refused, which keeps the result within 32
// bits.
std::optional<std::uint32_t> SpsBits::read_exp_golomb() {
  unsigned zeros = 0;
  for (;;) {
    const auto b = bits(1);
    if (!b) return std::nullopt;
    if (*b == 1) break;
    if (++zeros > 31) return std::nullopt;
  }
  const auto rest = bits(zeros);
  if (!rest) return std::nullopt;
  const std::uint64_t v = (std::uint64_t{1} << zeros) - 1 + *rest;
  if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// Odd codes are positive and even ones negative or zero: 1, 2, 3, 4 become 1, -1, 2, -2.
std::optional<std::int32_t> SpsBits::read_exp_golomb_signed() {
  const auto k = read_exp_golomb();
  if (!k) return std::nullopt;
  const std::int64_t magnitude = (static_cast<std::int64_t>(*k) + 1) / 2;
  return static_cast<std::int32_t>((*k & 1U) ? magnitude : -magnitude);
}

bool SpsBits::skip_scaling_list(unsigned entries) {
  std::int32_t last = 8, next = 8;
  for (unsigned j = 0; j < entries; ++j) {
    if (next != 0) {
      const auto delta = read_exp_golomb_signed();
      if (!delta || *delta < -128 || *delta > 127) return false;
      // The remainder can be negative, so 256 is added before the second one: 8 with a delta of
      // -10 gives 254. Once next is 0, the remaining entries carry no bits and the loop reads
      // nothing more.
      next = ((last + *delta) % 256 + 256) % 256;
    }
    if (next != 0) last = next;
  }
  return true;
}

Bytes sps_rbsp(ByteView nal_after_header) {
  Bytes out;
  out.reserve(nal_after_header.size());
  unsigned zeros = 0;
  for (const std::uint8_t b : nal_after_header) {
    // A 3 behind two zeros is an escape, so 00 00 03 01 becomes 00 00 01. The zero count restarts
    // there, so it takes two new zeros before another 3 is dropped.
    if (zeros >= 2 && b == 0x03) {
      zeros = 0;
      continue;
    }
    zeros = b == 0 ? zeros + 1 : 0;
    out.push_back(b);
  }
  return out;
}

// A unit that runs past the end stops the walk, while an SPS that gives no size only passes the
// turn to the next one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> avc_picture_size(ByteView tag) {
  if (tag.size() < kMinRecordTag || !is_avc_sequence_header(tag)) return std::nullopt;
  const ByteView record = tag.subspan(5);
  const unsigned count = record[5] & 0x1F;
  std::size_t at = 6;
  for (unsigned i = 0; i < count; ++i) {
    if (at + 2 > record.size()) break;
    const std::size_t length = be16(record, at);
    at += 2;
    if (at + length > record.size()) break;
    const ByteView nal = record.subspan(at, length);
    at += length;
    if (nal.empty() || (nal[0] & 0x1F) != kSpsNalType) continue;
    if (auto size = sps_size(nal)) return size;
  }
  return std::nullopt;
}

std::optional<VideoCodec> codec_of_fourcc(ByteView tag) {
  if (fourcc_is(tag, "avc1")) return VideoCodec::H264;
  if (fourcc_is(tag, "hvc1")) return VideoCodec::Hevc;
  if (fourcc_is(tag, "av01")) return VideoCodec::Av1;
  if (fourcc_is(tag, "vp09")) return VideoCodec::Vp9;
  return std::nullopt;
}

// The mask ignores the frame type bits, so 0x86 and 0x96 both match. The track id sits at byte 6,
// behind the FourCC in bytes 2 to 5; every other tag counts as track 0.
std::uint8_t video_track_of(ByteView tag) {
  // One-track multitrack form: packet type 6, byte 1 below 16 (track count in the high nibble 0).
  if (tag.size() >= 7 && (tag[0] & 0x8F) == 0x86 && tag[1] < 16) return tag[6];
  return 0;
}

// Updates only what the tag reveals. An unknown codec leaves the earlier one, and a tag without a
// readable AVC size keeps the last width and height, so the description can build up over
// successive tags.
void note_flv_video_codec(VideoDescription& description, ByteView tag) {
  if (tag.empty()) return;
  if ((tag[0] & kEnhanced) == 0) {
    if ((tag[0] & 0x0F) == kAvcCodecId) description.codec = VideoCodec::H264;
    if ((tag[0] & 0x0F) == kHevcCodecId) description.codec = VideoCodec::Hevc;
  } else if (tag.size() >= 5) {
    if (auto codec = codec_of_fourcc(tag)) description.codec = codec;
  }
  if (const auto size = avc_picture_size(tag)) {
    description.width = size->first;
    description.height = size->second;
  }
}

}  // namespace corvalith::golive
