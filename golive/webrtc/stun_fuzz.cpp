// Fuzzes the STUN reader with any datagram a WebRTC peer may send: attributes
// of every length, addresses of both families, and the integrity check.
#include <cstdint>

#include "golive/webrtc/stun.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  const ByteView in(data, size);
  if (stun::is_stun(in)) (void)stun::parse(in);
  (void)stun::parse(in);
  (void)stun::integrity_ok(in, "password");
  return 0;
}
