// RTP packets of one stream: H.264 access units (RFC 6184: single NAL units
// and FU-A fragments), H.265 ones (RFC 7798: single units and FU fragments),
// and Opus frames, with the sequence counting on and the marker on the last
// packet of a picture; and the RTX packet of a lost one (RFC 4588).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

inline constexpr std::size_t kRtpMaxPayload = 1188;  // 1,200-byte packets

enum class RtpCodec : std::uint8_t { H264, H265, Opus };

// The NAL units of an Annex-B access unit, without their start codes.
[[nodiscard]] std::vector<ByteView> split_annexb(ByteView access_unit);

class RtpStream {
 public:
  RtpStream(std::uint32_t ssrc, std::uint8_t payload_type, std::uint16_t first_seq)
      : ssrc_(ssrc), payload_type_(payload_type), seq_(first_seq) {}

  // Later packets carry this payload type (a new codec of the same media).
  void set_payload_type(std::uint8_t payload_type) { payload_type_ = payload_type; }
  // A one-byte header extension (RFC 8285) on every later packet: its id and value.
  void set_extension(std::uint8_t id, std::string value) { extension_ = {id, std::move(value)}; }

  // The packets of one access unit or sound frame, at `timestamp`.
  [[nodiscard]] std::vector<Bytes> packetize(RtpCodec codec, ByteView frame, std::uint32_t timestamp);

  // The RTX packet resending `seq` when it is still held (the last 512).
  [[nodiscard]] std::optional<Bytes> retransmit(std::uint16_t seq, std::uint32_t rtx_ssrc, std::uint8_t rtx_payload_type,
                                                std::uint16_t& rtx_seq) const;

  // The packet `seq` as it was first sent, when still held.
  [[nodiscard]] std::optional<Bytes> resend(std::uint16_t seq) const;

  [[nodiscard]] std::uint32_t ssrc() const { return ssrc_; }
  [[nodiscard]] std::uint32_t packets() const { return packets_; }
  [[nodiscard]] std::uint32_t octets() const { return octets_; }
  [[nodiscard]] std::uint32_t last_timestamp() const { return last_timestamp_; }

 private:
  Bytes packet(ByteView payload, std::uint32_t timestamp, bool marker);

  std::uint32_t ssrc_;
  std::uint8_t payload_type_;
  std::uint16_t seq_;
  std::uint32_t packets_ = 0;
  std::uint32_t octets_ = 0;
  std::uint32_t last_timestamp_ = 0;
  std::deque<Bytes> history_;
  std::optional<std::pair<std::uint8_t, std::string>> extension_;
};

}  // namespace corvalith::golive
