// The WHIP offer and answer as the reach test uses them: the server found, a
// local endpoint prepared (the media socket on the address this computer
// reaches the server from, a DTLS certificate, ICE credentials), a real offer
// posted with the token, the answer read and checked, the exchange timed,
// and the session resource the server named deleted again in the background.
// No connectivity checks, DTLS or media follow.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "golive/conn/udp_socket.hpp"
#include "golive/direct/direct_checks.hpp"
#include "golive/direct/whip_address.hpp"
#include "golive/webrtc/dtls.hpp"
#include "golive/webrtc/webrtc_session.hpp"
#include "golive/whip/whip_http.hpp"

namespace corvalith::golive {

inline constexpr auto kWhipResolveLimit = std::chrono::seconds(5);
inline constexpr auto kWhipExchangeLimit = std::chrono::seconds(10);

// The first address the system's resolver gives within 5 s.
async::Task<std::optional<SocketAddress>> resolve_whip_server(std::string host, std::uint16_t port);

// The address this computer sends to `server` from (a connected UDP socket's
// own address); none when the socket can't be made or connected.
[[nodiscard]] std::optional<IpAddress> local_ip_toward(const async::Executor& executor, const SocketAddress& server);

struct WhipEndpoint {
  UdpSocket media;
  SocketAddress local;
  DtlsEndpoint dtls;
  std::string ice_ufrag;
  std::string ice_pwd;
};

namespace whip_endpoint_error {
struct Socket {};
struct Candidate {
  std::string sentence;  // "ICE bad candidate: invalid ip …"
};
struct Offer {};
}  // namespace whip_endpoint_error
using WhipEndpointError = std::variant<whip_endpoint_error::Socket, whip_endpoint_error::Candidate, whip_endpoint_error::Offer>;

async::Task<std::expected<WhipEndpoint, WhipEndpointError>> prepare_whip_endpoint(SocketAddress server);


// The time the HTTP exchange took, or why it failed.
async::Task<std::expected<std::chrono::nanoseconds, LinkError>> reach_whip(
    DirectDestination destination, std::chrono::milliseconds limit = kWhipExchangeLimit);

}  // namespace corvalith::golive
