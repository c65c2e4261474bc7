/*
 * Cuts encoded frames into RTP packets and keeps the recent ones for resending. packetize splits a
 * video frame into NAL units, sends small ones whole and fragments the rest; an Opus frame becomes
 * one packet. They all pass through packet, which advances the sequence number, updates the
 * counters and stores a copy in history_. resend and retransmit read that history, so a sequence
 * number is found only until 512 newer packets have pushed it out.
 */
#include "golive/webrtc/rtp_packetizer.hpp"

#include <algorithm>

namespace corvalith::golive {
namespace {

constexpr std::size_t kHistory = 512;
constexpr std::uint8_t kFuA = 28;
constexpr std::uint8_t kHevcFu = 49;

}  // namespace

// The views point into `au`, so its buffer must outlive them. Bytes before the first start code
// are dropped, because flush does nothing until `start` is set.
std::vector<ByteView> split_annexb(ByteView au) {
  std::vector<ByteView> nals;
  std::size_t i = 0, start = std::string_view::npos;
  const auto flush = [&](std::size_t end) {
    if (start != std::string_view::npos && end > start) {
      std::size_t e = end;
      while (e > start && au[e - 1] == 0) --e;  // the zeros of a four-byte start code
      if (e > start) nals.push_back(au.subspan(start, e - start));
    }
  };
  while (i + 3 <= au.size()) {
    if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1) {
      flush(i);
      i += 3;
      start = i;
    } else {
      ++i;
    }
  }
  flush(au.size());
  return nals;
}

Bytes RtpStream::packet(ByteView payload, std::uint32_t timestamp, bool marker) {
  Bytes p;
  p.reserve(12 + payload.size());
  put_u8(p, extension_ ? 0x90 : 0x80);
  put_u8(p, (marker ? 0x80 : 0) | payload_type_);
  put_u16(p, seq_++);
  put_u32(p, timestamp);
  put_u32(p, ssrc_);
  if (extension_) {
    const auto& [id, value] = *extension_;
    // Rounds the id/length byte plus the value up to 32-bit words: a five-byte value gives (1 + 5
    // + 3) / 4 = 2, so two zeros of padding follow.
    const std::size_t words = (1 + value.size() + 3) / 4;
    put_u16(p, 0xBEDE);
    put_u16(p, static_cast<std::uint32_t>(words));
    // The low four bits hold the length minus one, so the value must be 1 to 16 bytes long.
    put_u8(p, static_cast<std::uint32_t>(id << 4 | (value.size() - 1)));
    put_bytes(p, text_bytes(value));
    while ((p.size() - 16) % 4 != 0) p.push_back(0);
  }
  put_bytes(p, payload);
  ++packets_;
  // Counts payload bytes alone, without the header or extension.
  octets_ += static_cast<std::uint32_t>(payload.size());
  last_timestamp_ = timestamp;
  history_.push_back(p);
  if (history_.size() > kHistory) history_.pop_front();
  return p;
}

std::vector<Bytes> RtpStream::packetize(RtpCodec codec, ByteView frame, std::uint32_t timestamp) {
  std::vector<Bytes> out;
  if (codec == RtpCodec::Opus) {
    out.push_back(packet(frame, timestamp, true));
    return out;
  }
  const auto nals = split_annexb(frame);
  const std::size_t header = codec == RtpCodec::H264 ? 1 : 2;
  for (std::size_t n = 0; n < nals.size(); ++n) {
    const ByteView nal = nals[n];
    const bool last_nal = n + 1 == nals.size();
    if (nal.size() <= kRtpMaxPayload) {
      out.push_back(packet(nal, timestamp, last_nal));
      continue;
    }
    const ByteView body = nal.subspan(header);
    // A fragment drops the NAL header but adds one byte more than it took, so H.264 has room for
    // 1,186 bytes and H.265 for 1,185.
    const std::size_t room = kRtpMaxPayload - header - 1;
    for (std::size_t at = 0; at < body.size(); at += room) {
      const std::size_t take = std::min(room, body.size() - at);
      const bool first = at == 0, last = at + take == body.size();
      Bytes payload;
      if (codec == RtpCodec::H264) {
        put_u8(payload, (nal[0] & 0xE0) | kFuA);
        put_u8(payload, (first ? 0x80 : 0) | (last ? 0x40 : 0) | (nal[0] & 0x1F));
      } else {
        const unsigned type = (nal[0] >> 1) & 0x3F;
        // Keeps the outer bits of the first header byte and swaps the type for the FU one; the
        // real type moves to the third byte.
        put_u8(payload, (nal[0] & 0x81) | kHevcFu << 1);
        put_u8(payload, nal[1]);
        put_u8(payload, (first ? 0x80 : 0) | (last ? 0x40 : 0) | type);
      }
      put_bytes(payload, body.subspan(at, take));
      out.push_back(packet(payload, timestamp, last_nal && last));
    }
  }
  return out;
}

std::optional<Bytes> RtpStream::resend(std::uint16_t seq) const {
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    if (be16(*it, 2) == seq) return *it;
  }
  return std::nullopt;
}

std::optional<Bytes> RtpStream::retransmit(std::uint16_t seq, std::uint32_t rtx_ssrc, std::uint8_t rtx_payload_type,
                                           std::uint16_t& rtx_seq) const {
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    if (be16(*it, 2) != seq) continue;
    Bytes p;
    put_u8(p, 0x80);
    put_u8(p, ((*it)[1] & 0x80) | rtx_payload_type);
    // Advances only once the packet is found, so a miss leaves no gap in the RTX numbering.
    put_u16(p, rtx_seq++);
    put_u32(p, be32(*it, 4));
    put_u32(p, rtx_ssrc);
    put_u16(p, seq);  // the original sequence number first
    p.insert(p.end(), it->begin() + 12, it->end());
    return p;
  }
  return std::nullopt;
}

}  // namespace corvalith::golive
