/*
 * Turns FLV video and AAC tags into 188-byte transport stream packets. A sequence header only
 * stores a configuration in TsMuxer; a frame gets a time, is wrapped in a PES packet and is cut up
 * by packetize_pes, behind fresh tables where they are due. Counters, time base and the started
 * flag persist in TsMuxer, so one muxer serves one output and takes its tags in stream order.
 */
#include "golive/ts/ts_muxer.hpp"

#include <algorithm>

namespace corvalith::golive {
namespace {

constexpr std::uint64_t kClockOffset = 90000;  // every time stamp one second in
// The lowest DTS is 90000, so the lowest PCR is 90000 - 27000 = 63000; a lead above kClockOffset
// would wrap the unsigned subtraction.
constexpr std::uint64_t kPcrLead = 27000;      // the PCR runs 300 ms behind
constexpr std::uint8_t kVideoStream = 0xE0;
constexpr std::uint8_t kAudioStream = 0xC0;

// Splits the low 33 bits 3, 15 and 15 over five bytes, each group closed by a marker bit of 1.
// Prefix 2 with 90000 gives 21 00 05 BF 21 in hex.
void put_timestamp(Bytes& out, std::uint8_t prefix, std::uint64_t v) {
  put_u8(out, static_cast<std::uint32_t>(prefix << 4 | ((v >> 30) & 7) << 1 | 1));
  put_u8(out, static_cast<std::uint32_t>((v >> 22) & 0xFF));
  put_u8(out, static_cast<std::uint32_t>(((v >> 15) & 0x7F) << 1 | 1));
  put_u8(out, static_cast<std::uint32_t>((v >> 7) & 0xFF));
  put_u8(out, static_cast<std::uint32_t>((v & 0x7F) << 1 | 1));
}

// Sound and video share the base, set by the first frame written, so they stay in step. With a
// base of 1000, a tag at 1033 gets 33 * 90 + 90000 = 92970.
std::uint64_t dts_of(TsMuxer& m, std::uint32_t ts) {
  if (!m.base_set) {
    m.base_set = true;
    m.base_ms = ts;
    return kClockOffset;
  }
  const std::uint64_t since = ts >= m.base_ms ? ts - m.base_ms : 0;  // unsigned, floored at 0
  return since * 90 + kClockOffset;
}

// One section in a packet of its own: header, pointer field 0, the section, 0xFF fill.
void put_section_packet(Bytes& out, std::uint16_t pid, std::uint8_t& cc, const Bytes& section) {
  const std::size_t start = out.size();
  put_u8(out, 0x47);
  put_u8(out, 0x40 | pid >> 8);
  put_u8(out, pid & 0xFF);
  put_u8(out, 0x10 | (cc & 0x0F));
  cc = static_cast<std::uint8_t>((cc + 1) & 0x0F);
  put_u8(out, 0);
  put_bytes(out, section);
  put_u32(out, mpeg_crc32(section));
  // Counted from start, as out may already hold the PAT. A section over 179 bytes would lose its
  // CRC here.
  out.resize(start + kTsPacket, 0xFF);
}

}  // namespace

std::uint32_t mpeg_crc32(ByteView bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t b : bytes) {
    crc ^= static_cast<std::uint32_t>(b) << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
  }
  return crc;
}

Bytes write_ts_tables(TsMuxer& m) {
  Bytes out;
  out.reserve(2 * kTsPacket);
  // The last two bytes are kPmtPid under three reserved bits, 0xE000 | 0x1000. The PMT spells out
  // the other PIDs the same way, so they must change with the constants.
  const Bytes pat{0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01, 0xF0, 0x00};
  put_section_packet(out, 0x0000, m.cc[0], pat);
  Bytes entries;
  if (m.video) put_bytes(entries, Bytes{static_cast<std::uint8_t>(m.video->hevc ? 0x24 : 0x1B), 0xE1, 0x00, 0xF0, 0x00});
  if (m.audio) put_bytes(entries, Bytes{0x0F, 0xE1, 0x01, 0xF0, 0x00});
  // Counts what follows the length field: 9 fixed bytes, the entries and 4 of CRC, so 23 with both
  // streams.
  const std::uint32_t length = 13 + static_cast<std::uint32_t>(entries.size());
  Bytes pmt{0x02, static_cast<std::uint8_t>(0xB0 | length >> 8), static_cast<std::uint8_t>(length & 0xFF), 0x00, 0x01,
            0xC1, 0x00, 0x00, 0xE1, static_cast<std::uint8_t>(m.video ? 0x00 : 0x01), 0xF0, 0x00};
  put_bytes(pmt, entries);
  put_section_packet(out, kPmtPid, m.cc[1], pmt);
  return out;
}

Bytes packetize_pes(TsMuxer& m, std::uint16_t pid, std::size_t counter, ByteView pes, bool with_pcr,
                    std::uint64_t pcr_base, bool random_access) {
  Bytes out;
  out.reserve((pes.size() / 170) * kTsPacket + 2 * kTsPacket);
  std::size_t at = 0;
  bool first = true;
  while (at < pes.size() || first) {
    Bytes adaptation;  // the field's body, without its length byte
    bool has_adaptation = false;
    if (first && (with_pcr || random_access)) {
      has_adaptation = true;
      put_u8(adaptation, (random_access ? 0x40 : 0) | (with_pcr ? 0x10 : 0));
      if (with_pcr) {
        const std::uint64_t b = pcr_base & ((std::uint64_t{1} << 33) - 1);
        put_u32(adaptation, static_cast<std::uint32_t>(b >> 1));
        put_u8(adaptation, static_cast<std::uint32_t>((b & 1) << 7 | 0x7E));
        put_u8(adaptation, 0);
      }
    }
    const std::size_t room = has_adaptation ? 183 - adaptation.size() : 184;
    const std::size_t rest = pes.size() - at;
    if (rest < room) {
      const std::size_t d = room - rest;
      if (has_adaptation) {
        adaptation.insert(adaptation.end(), d, 0xFF);
      } else {
        has_adaptation = true;
        // Only an adaptation field can shorten a payload. One spare byte is used up by a length
        // byte of 0; 84 spare bytes become length 83, a flags byte and 82 of fill.
        if (d >= 2) {
          put_u8(adaptation, 0x00);
          adaptation.insert(adaptation.end(), d - 2, 0xFF);
        }
      }
    }
    std::uint8_t& cc = m.cc[counter];
    put_u8(out, 0x47);
    // The upper PID bits are fixed, so pid has to lie between 0x0100 and 0x01FF.
    put_u8(out, (first ? 0x40 : 0x00) | 0x01);
    put_u8(out, pid & 0xFF);
    put_u8(out, (has_adaptation ? 0x30 : 0x10) | (cc & 0x0F));
    cc = static_cast<std::uint8_t>((cc + 1) & 0x0F);
    if (has_adaptation) {
      put_u8(out, static_cast<std::uint32_t>(adaptation.size()));
      put_bytes(out, adaptation);
    }
    const std::size_t take = std::min(rest, has_adaptation ? 183 - adaptation.size() : std::size_t{184});
    put_bytes(out, pes.subspan(at, take));
    at += take;
    first = false;
  }
  return out;
}

Bytes mux_video_tag(TsMuxer& m, std::uint32_t ts, ByteView tag) {
  if (!tag.empty() && is_video_sequence_start(tag)) {
    if (auto config = parse_video_config(tag)) {
      m.video = std::move(*config);
      // Holds back frames, sound included, until a keyframe brings tables that match the new
      // configuration.
      m.started = false;
    }
    return {};
  }
  if (!m.video || tag.empty()) return {};
  const unsigned frame_type = (tag[0] & 0x80) ? (tag[0] >> 4) & 7 : tag[0] >> 4;
  if (frame_type != 1 && !m.started) return {};
  auto frame = video_tag_to_annexb(*m.video, tag, true);
  if (!frame) return {};
  // Taken only once the frame has converted, so a dropped one can't set the time base.
  const std::uint64_t dts = dts_of(m, ts);
  const std::int64_t pts_signed = static_cast<std::int64_t>(dts) + static_cast<std::int64_t>(frame->cts_ms) * 90;
  const std::uint64_t pts = pts_signed <= 0 ? 0 : static_cast<std::uint64_t>(pts_signed);
  Bytes out;
  if (!m.started || frame->keyframe) {
    out = write_ts_tables(m);
    m.started = true;
  }
  // Length 0 leaves the PES open-ended, which the standard allows for video only; 0xC0 announces
  // both stamps, 10 bytes.
  Bytes pes{0x00, 0x00, 0x01, kVideoStream, 0x00, 0x00, 0x80, 0xC0, 10};
  pes.reserve(pes.size() + 10 + frame->data.size());
  put_timestamp(pes, 0x3, pts);
  put_timestamp(pes, 0x1, dts);
  put_bytes(pes, frame->data);
  put_bytes(out, packetize_pes(m, kVideoPid, 2, pes, true, dts - kPcrLead, frame->keyframe));
  return out;
}

Bytes mux_audio_tag(TsMuxer& m, std::uint32_t ts, ByteView tag) {
  if (tag.size() < 2 || (tag[0] >> 4) != 10) return {};
  if (tag[1] == 0) {
    if (tag.size() >= 4) {
      // The header opens with 5 bits of object type, 4 of rate index and 4 of channels: 0x11 0x90
      // is type 2, index 3, 2 channels.
      const unsigned object = tag[2] >> 3;
      const unsigned index = (tag[2] & 7) << 1 | tag[3] >> 7;
      if (object != 0 && index <= 12) {
        m.audio = AudioConfig{static_cast<std::uint8_t>(object - 1), static_cast<std::uint8_t>(index),
                              static_cast<std::uint8_t>((tag[3] >> 3) & 0x0F)};
        return {};
      }
    }
    // After a header that can't be used, later frames are dropped rather than labelled with the
    // old configuration.
    m.audio.reset();
    return {};
  }
  if (tag[1] != 1 || !m.audio) return {};
  if (m.video && !m.started) return {};
  Bytes out;
  if (!m.started) {
    out = write_ts_tables(m);
    m.started = true;
  }
  const std::uint64_t pts = dts_of(m, ts);
  const std::size_t raw = tag.size() - 2;
  // The 2 tag bytes give way to 7 of ADTS, and the PES length adds 8 of header. A 3-byte frame
  // comes in a 5-byte tag, so these are 10 and 18.
  const std::uint32_t frame_length = static_cast<std::uint32_t>(tag.size() + 5);
  Bytes pes{0x00, 0x00, 0x01, kAudioStream};
  put_u16(pes, static_cast<std::uint32_t>(tag.size() + 13));
  put_bytes(pes, Bytes{0x80, 0x80, 5});
  put_timestamp(pes, 0x2, pts);
  const AudioConfig& a = *m.audio;
  put_bytes(pes, Bytes{0xFF, 0xF1,
                       static_cast<std::uint8_t>((a.aac_profile & 3) << 6 | a.sampling_index << 2 | a.channels >> 2),
                       static_cast<std::uint8_t>((a.channels & 3) << 6 | ((frame_length >> 11) & 3)),
                       static_cast<std::uint8_t>((frame_length >> 3) & 0xFF),
                       static_cast<std::uint8_t>((frame_length & 7) << 5 | 0x1F), 0xFC});
  (void)raw;
  put_bytes(pes, tag.subspan(2));
  // The PCR rides here only without video, matching the PCR PID in the PMT.
  put_bytes(out, packetize_pes(m, kAudioPid, 3, pes, !m.video, pts - kPcrLead, false));
  return out;
}

std::vector<Bytes> take_ts_payloads(Bytes& pending) {
  std::vector<Bytes> out;
  std::size_t at = 0;
  while (pending.size() - at >= kTsPayload) {
    out.emplace_back(pending.begin() + static_cast<std::ptrdiff_t>(at),
                     pending.begin() + static_cast<std::ptrdiff_t>(at + kTsPayload));
    at += kTsPayload;
  }
  // The remainder moves to the front for the caller to append to: 10 packets give one payload and
  // leave 3 pending.
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
  return out;
}

}  // namespace corvalith::golive
