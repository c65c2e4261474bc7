// Fuzzes the MPEG-TS muxer with any video and sound tags a publisher may send
// (cut from the input by a type byte, a time byte and a two-byte length):
// whatever comes, the output is whole 188-byte packets that start with 0x47.
#include <cstdint>
#include <cstdlib>

#include "golive/ts/ts_muxer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  TsMuxer mux;
  ByteView rest(data, size);
  std::uint32_t ts = 0;
  while (rest.size() >= 4) {
    const bool video = (rest[0] & 1) != 0;
    ts += rest[1];
    const std::size_t n = std::min<std::size_t>((std::size_t{rest[2]} << 8 | rest[3]), rest.size() - 4);
    const ByteView tag = rest.subspan(4, n);
    rest = rest.subspan(4 + n);
    const Bytes out = video ? mux_video_tag(mux, ts, tag) : mux_audio_tag(mux, ts, tag);
    if (out.size() % kTsPacket != 0) std::abort();
    for (std::size_t i = 0; i < out.size(); i += kTsPacket) {
      if (out[i] != 0x47) std::abort();
    }
  }
  return 0;
}
