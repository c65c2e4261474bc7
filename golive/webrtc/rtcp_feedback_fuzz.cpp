// Fuzzes the RTCP reader with any compound a WebRTC receiver may send back,
// and answers its NACKs from a stream's history as the session does.
#include <cstdint>

#include "golive/webrtc/rtcp_feedback.hpp"
#include "golive/webrtc/rtp_packetizer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  const ByteView in(data, size);
  const auto feedback = read_rtcp_feedback(in);
  RtpStream stream(0x1234, 96, 65530);
  const std::uint8_t frame[] = {0, 0, 0, 1, 0x65, 1, 2, 3};
  for (std::uint32_t t = 0; t < 8; ++t) (void)stream.packetize(RtpCodec::H264, frame, t * 3000);
  std::uint16_t rtx_seq = 0;
  for (const auto& nack : feedback.nacks) {
    for (const auto seq : nack.seqs) {
      (void)stream.retransmit(seq, 0x5678, 97, rtx_seq);
      (void)stream.resend(seq);
    }
  }
  return 0;
}
