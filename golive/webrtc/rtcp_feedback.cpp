/*
 * Walks a compound RTCP packet and collects report blocks from sender and receiver reports and
 * sequence numbers from generic NACKs, passing over other packets.
 */
#include "golive/webrtc/rtcp_feedback.hpp"

#include "golive/wire/rtcp_walk.hpp"

namespace corvalith::golive {

namespace {

constexpr std::uint8_t kSenderReport = 200;
constexpr std::uint8_t kReceiverReport = 201;
constexpr std::uint8_t kGenericNack = 1;
constexpr std::size_t kSenderInfo = 24;  // the reporter's SSRC and its own sending figures
constexpr std::size_t kReporter = 4;
constexpr std::size_t kBlock = 24;

}  // namespace

RtcpFeedback read_rtcp_feedback(ByteView compound) {
  RtcpFeedback out;
  for_each_rtcp_packet(compound, [&](unsigned count, std::uint8_t type, ByteView body) {
    if (type == kSenderReport || type == kReceiverReport) {
      std::size_t at = type == kSenderReport ? kSenderInfo : kReporter;
      // The stated count is only an upper limit. A receiver report claiming two blocks in 28 bytes
      // gives one: 4 + 24 fits, 28 + 24 doesn't.
      for (unsigned i = 0; i < count && at + kBlock <= body.size(); ++i, at += kBlock) {
        out.reports.push_back({.ssrc = be32(body, at),
                               .fraction_lost = body[at + 4],
                               .last_sr = be32(body, at + 16),
                               .delay_since_sr = be32(body, at + 20)});
      }
      return;
    }
    // In feedback packets the count field holds the format instead. The 8 bytes are two SSRCs, the
    // sender's and then the media's.
    if (type != kRtcpRtpFeedback || count != kGenericNack || body.size() < 8) return;
    RtcpNack nack{.media_ssrc = be32(body, 4)};
    expand_generic_nack(body, nack.seqs);
    out.nacks.push_back(std::move(nack));
  });
  return out;
}

}  // namespace corvalith::golive
