// Fuzzes SRTLA's bookkeeping with what a receiver may send back on its links
// (registration answers, SRTLA and SRT acknowledgements, SRT NAKs of any
// ranges), between sends and ticks that the input also orders.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "golive/srt/srtla_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  const ByteView in(data, size);
  auto now = SrtlaClock::time_point{} + std::chrono::hours(1);
  SrtlaState state;
  state.links.emplace_back("a", now);
  state.links.emplace_back("b", now);
  state.links[0].last_rcvd = now;
  state.pending = std::pair{std::size_t{1}, now + std::chrono::seconds(4)};
  // Each step: a control byte (what, which link), a length byte, then that many bytes.
  std::size_t at = 0;
  while (at + 2 <= in.size()) {
    const std::uint8_t op = in[at];
    const std::size_t length = std::min<std::size_t>(in[at + 1], in.size() - at - 2);
    const ByteView datagram = in.subspan(at + 2, length);
    at += 2 + length;
    const std::size_t link = (op >> 4) % state.links.size();
    switch (op & 0x3) {
      case 0: (void)handle_srtla_control(state, link, datagram, now); break;
      case 1: note_srtla_sent(state, link, datagram, now); break;
      case 2:
        now += std::chrono::milliseconds(250 * (1 + (op >> 2 & 0x3)));
        (void)srtla_tick(state, now);
        break;
      default:
        if (op & 0x4) note_srtla_send_failed(state, link);
        (void)select_srtla_link(state, now);
        (void)srtla_link_stats(state, now);
    }
  }
  // What is left is one datagram more, so a single packet is fuzzed whole too.
  (void)handle_srtla_control(state, 0, in, now);
  return 0;
}
