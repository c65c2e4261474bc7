// What a WebRTC receiver's RTCP tells the sender: the reception report blocks
// of its sender and receiver reports, and the sequence numbers its generic
// NACKs ask for again. Any bytes read; a packet cut short gives what it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

struct RtcpReportBlock {
  std::uint32_t ssrc = 0;
  std::uint8_t fraction_lost = 0;  // of 256
  std::uint32_t last_sr = 0;       // the middle of the NTP time of our last sender report
  std::uint32_t delay_since_sr = 0;  // in 1/65536 s
  bool operator==(const RtcpReportBlock&) const = default;
};

struct RtcpNack {
  std::uint32_t media_ssrc = 0;
  std::vector<std::uint16_t> seqs;
  bool operator==(const RtcpNack&) const = default;
};

struct RtcpFeedback {
  std::vector<RtcpReportBlock> reports;
  std::vector<RtcpNack> nacks;
};

[[nodiscard]] RtcpFeedback read_rtcp_feedback(ByteView compound);

}  // namespace corvalith::golive
