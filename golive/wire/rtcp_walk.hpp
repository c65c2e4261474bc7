// Walking an RTCP compound packet, and the generic NACK of RFC 4585 that RIST
// and WebRTC receivers both send.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

// Calls `visit(count_or_subtype, packet_type, body)` for each packet; the last
// is cut at the end of the input, and a header of type 0 and length 0 ends it.
template <typename Visit>
void for_each_rtcp_packet(ByteView d, Visit visit) {
  std::size_t h = 0;
  while (h + 4 <= d.size()) {
    const unsigned count = d[h] & 0x1F;
    const std::uint8_t type = d[h + 1];
    const std::size_t length = be16(d, h + 2);
    if (type == 0 && length == 0) return;
    const std::size_t body = h + 4;
    const std::size_t end = std::min(d.size(), body + 4 * length);
    visit(count, type, d.subspan(body, end - body));
    if (end == d.size()) return;
    h = end;
  }
}

inline constexpr std::uint8_t kRtcpRtpFeedback = 205;

// The sequence numbers of a generic NACK's body (sender and media SSRC, then
// PID and BLP entries): each PID, then PID + i + 1 for each set bit i.
inline void expand_generic_nack(ByteView body, std::vector<std::uint16_t>& out) {
  for (std::size_t e = 8; e + 4 <= body.size(); e += 4) {
    const std::uint32_t pid = be16(body, e);
    const std::uint32_t blp = be16(body, e + 2);
    out.push_back(static_cast<std::uint16_t>(pid));
    for (unsigned bit = 0; bit < 16; ++bit) {
      if (blp & (1U << bit)) out.push_back(static_cast<std::uint16_t>(pid + bit + 1));
    }
  }
}

}  // namespace corvalith::golive
