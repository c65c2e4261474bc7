// Fuzzes the ingest's side of RTMP with what a publisher may send after a
// well-formed handshake: chunk headers of every kind, chunk sizes, aborts and
// acknowledgements, AMF0 commands and media, fed in pieces the first byte
// chooses. Every connect and publish is accepted so that the later states are
// reached too; any failure must be an error value, never a crash or a hang.
#include <cstdint>
#include <span>
#include <variant>

#include "golive/rtmp/handshake.hpp"
#include "golive/rtmp/server_session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  using namespace corvalith::golive::rtmp;
  rtmp::ServerConfig config;
  config.limits = {.max_message = 1U << 16, .max_chunk_size = 1U << 16, .max_chunk_streams = 8, .max_pending = 1U << 18};
  auto made = ServerSession::create(config);
  if (!made) return 0;
  ServerSession& server = made->first;
  Bytes handshake(1 + 2 * kHandshakeSize, 0);
  handshake[0] = 3;
  if (!server.handle_input(handshake)) return 0;
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  std::span<const std::uint8_t> rest(data, size);
  while (!rest.empty()) {
    const auto n = std::min(piece, rest.size());
    auto results = server.handle_input(rest.first(n));
    rest = rest.subspan(n);
    if (!results) break;
    for (const auto& r : *results) {
      const auto* e = std::get_if<ServerEvent>(&r);
      if (e == nullptr) continue;
      std::uint32_t id = 0;
      if (const auto* c = std::get_if<server_event::ConnectRequested>(e)) id = c->request_id;
      if (const auto* p = std::get_if<server_event::PublishRequested>(e)) id = p->request_id;
      if (id != 0) (void)server.accept_request(id);
    }
  }
  return 0;
}
