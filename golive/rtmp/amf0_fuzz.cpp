// Fuzzes the AMF0 reader: nested objects, arrays and strings of any length
// claim, each value read back in full or refused.
#include <cstdint>

#include "golive/rtmp/amf0.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  (void)amf0::decode_all(ByteView(data, size));
  return 0;
}
