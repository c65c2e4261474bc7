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

namespace corvalith::golive {

inline constexpr auto kWhipResolveLimit = std::chrono::seconds(5);
inline constexpr auto kWhipExchangeLimit = std::chrono::seconds(10);
inline constexpr auto kWhipDeleteLimit = std::chrono::seconds(3);

// The first address the system's resolver gives within 5 s.
async::Task<std::optional<SocketAddress>> resolve_whip_server(std::string host, std::uint16_t port);

// Why an address can't be a host candidate: "invalid ip {}"; none when it can.
[[nodiscard]] std::optional<std::string> host_candidate_problem(const IpAddress& ip);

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

// Deletes a session resource in a task of its own, giving up after 3 s; the
// answer and any failure are dropped unread.
void delete_whip_resource(const async::Executor& executor, WhipUrl resource, std::string token);

// The time the HTTP exchange took, or why it failed.
async::Task<std::expected<std::chrono::nanoseconds, LinkError>> reach_whip(
    DirectDestination destination, std::chrono::milliseconds limit = kWhipExchangeLimit);

}  // namespace corvalith::golive
