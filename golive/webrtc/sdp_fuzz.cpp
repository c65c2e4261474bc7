// Fuzzes the SDP reader with any answer a WHIP server may send, and the checks
// and payload type choice made on what it read.
#include <cstdint>
#include <string_view>

#include "golive/webrtc/sdp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto answer = parse_sdp(text)) {
    (void)check_whip_answer(*answer);
    for (std::size_t line = 0; line < 3; ++line) {
      for (auto codec : {WebRtcCodec::H264, WebRtcCodec::H265, WebRtcCodec::Opus}) (void)payload_type_for(*answer, line, codec);
    }
  }
  return 0;
}
