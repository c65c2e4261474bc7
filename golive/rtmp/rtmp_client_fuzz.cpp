// Fuzzes the pushing side of RTMP with what a server may answer: after its
// own handshake reply, any chunks and AMF0 results and status messages.
#include <cstdint>
#include <span>

#include "golive/rtmp/client_session.hpp"
#include "golive/rtmp/handshake.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  using namespace corvalith::golive::rtmp;
  ClientConfig config{.tc_url = "rtmp://127.0.0.1/live"};
  config.limits = {.max_message = 1U << 16, .max_chunk_size = 1U << 16, .max_chunk_streams = 8, .max_pending = 1U << 18};
  auto made = ClientSession::create(config);
  if (!made) return 0;
  ClientSession& client = made->first;
  Bytes answer(1 + 2 * kHandshakeSize, 0);
  answer[0] = 3;
  if (!client.handle_input(answer)) return 0;
  (void)client.request_connection("live");
  std::span<const std::uint8_t> rest(data, size);
  bool asked = false;
  while (!rest.empty()) {
    const auto n = std::min<std::size_t>(1 + rest[0] % 200, rest.size());
    if (!client.handle_input(rest.first(n))) break;
    rest = rest.subspan(n);
    if (!asked) {
      (void)client.request_publishing("key");
      asked = true;
    }
  }
  return 0;
}
