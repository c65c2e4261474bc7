/*
 * Times a WHIP server's answer to a real offer, or says why there was none. reach_whip drives the
 * rest in sequence: address checked, host resolved, endpoint prepared, offer posted, answer
 * judged. Each step that fails ends the run with a LinkError, which carries the host for network
 * failures and a full sentence for refusals. The media socket and DTLS certificate exist only to
 * make the offer genuine, and go when the coroutine ends.
 */
#include "golive/whip/whip_reach.hpp"

#include <array>
#include <atomic>
#include <memory>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/text/whitespace.hpp"
#include "golive/conn/tcp_sockets.hpp"
#include "golive/crypto/crypto.hpp"
#include "golive/webrtc/sdp.hpp"
#include "golive/whip/http_response.hpp"
#include "golive/whip/whip_http.hpp"

namespace corvalith::golive {
namespace {

// An IPv6 host stands in brackets in a URL but not in a resolver query: "[::1]" becomes "::1",
// while other hosts pass unchanged.
std::string bare_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return std::string(host.substr(1, host.size() - 2));
  return std::string(host);
}

// ICE characters: letters, digits, "+" and "/".
std::string ice_text(std::size_t n) {
  static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> raw(n);
  if (!random_bytes(raw)) std::fill(raw.begin(), raw.end(), 0);
  std::string out;
  // 256 is a multiple of the 64 characters, so the remainder favours none of them; byte 65 gives
  // index 1, "B".
  for (const auto b : raw) out.push_back(kChars[b % kChars.size()]);
  return out;
}

std::uint32_t random_u32() {
  std::array<std::uint8_t, 4> b{};
  (void)random_bytes(b);
  // Widened before shifting, since a byte is promoted to a signed int, and a high one shifted by
  // 24 would reach its sign bit.
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

}  // namespace

async::Task<std::optional<SocketAddress>> resolve_whip_server(std::string host, std::uint16_t port) {
  auto resolve = resolve_host(bare_host(host), port);
  auto bounded = async::with_timeout(std::move(resolve), kWhipResolveLimit);
  auto got = co_await std::move(bounded);
  // Three ways to have no address: the time ran out, the resolver failed, or its list was empty.
  if (!got || !*got || (*got)->empty()) co_return std::nullopt;
  co_return (*got)->front();
}

std::optional<IpAddress> local_ip_toward(const async::Executor& executor, const SocketAddress& server) {
  // The wildcard address has to be of the server's family, or the connect below would fail.
  const SocketAddress any{server.ip.v6 ? IpAddress{.v6 = true} : IpAddress::v4(0, 0, 0, 0), 0};
  auto probe = UdpSocket::bind(executor, any);
  // Connecting a UDP socket sends nothing. It makes the system choose a route, and with it the
  // source address read below.
  if (!probe || !probe->connect(server)) return std::nullopt;
  const auto from = probe->local_address();
  if (!from) return std::nullopt;
  return from->ip;
}

async::Task<std::expected<WhipEndpoint, WhipEndpointError>> prepare_whip_endpoint(SocketAddress server) {
  const auto executor = co_await async::asio::this_coro::executor;
  const auto from = local_ip_toward(executor, server);
  if (!from) co_return std::unexpected(whip_endpoint_error::Socket{});
  // Bound to the address found rather than the wildcard, so that local_address gives an address
  // and port that can go into the offer as its candidate.
  auto media = UdpSocket::bind(executor, SocketAddress{*from, 0});
  if (!media) co_return std::unexpected(whip_endpoint_error::Socket{});
  const auto local = media->local_address();
  if (!local) co_return std::unexpected(whip_endpoint_error::Socket{});
  if (auto problem = host_candidate_problem(local->ip)) {
    co_return std::unexpected(whip_endpoint_error::Candidate{"ICE bad candidate: " + *problem});
  }
  auto dtls = DtlsEndpoint::create();
  if (!dtls) co_return std::unexpected(whip_endpoint_error::Offer{});
  // ICE asks for at least 4 characters in the ufrag and 22 in the password.
  co_return WhipEndpoint{std::move(*media), *local, std::move(*dtls), ice_text(8), ice_text(24)};
}

async::Task<std::expected<std::chrono::nanoseconds, LinkError>> reach_whip(DirectDestination destination,
                                                                          std::chrono::milliseconds limit) {
  using R = std::expected<std::chrono::nanoseconds, LinkError>;
  auto url = check_whip_address(destination.address);
  if (!url) co_return R(std::unexpect, url.error());
  const std::string host = url->host;
  auto resolve = resolve_whip_server(host, url->port_or_default());
  const auto server = co_await std::move(resolve);
  if (!server) co_return R(std::unexpect, LinkError{LinkErrorKind::Unreachable, host});
  auto prepare = prepare_whip_endpoint(*server);
  auto endpoint = co_await std::move(prepare);
  if (!endpoint) {
    // A bad candidate has a sentence of its own to show; a socket that couldn't be set up counts
    // as an unreachable host.
    if (const auto* c = std::get_if<whip_endpoint_error::Candidate>(&endpoint.error())) {
      co_return R(std::unexpect, LinkError{LinkErrorKind::Refused, c->sentence});
    }
    if (std::holds_alternative<whip_endpoint_error::Offer>(endpoint.error())) {
      co_return R(std::unexpect, LinkError{LinkErrorKind::Refused, "The WebRTC offer couldn't be made."});
    }
    co_return R(std::unexpect, LinkError{LinkErrorKind::Unreachable, host});
  }
  const std::string offer = write_whip_offer({.ice_ufrag = endpoint->ice_ufrag,
                                              .ice_pwd = endpoint->ice_pwd,
                                              .fingerprint = endpoint->dtls.fingerprint(),
                                              .candidate = endpoint->local,
                                              .session_id = random_u32(),
                                              .video_ssrc = random_u32(),
                                              .video_rtx_ssrc = random_u32(),
                                              .audio_ssrc = random_u32()});
  // Taken after resolving and preparing, so neither counts towards the result.
  const auto start = std::chrono::steady_clock::now();
  const std::string token(base::trim(destination.key));
  // A token that can't stand in a header is refused before anything is sent.
  if (!header_safe(token)) co_return R(std::unexpect, LinkError{LinkErrorKind::Unreachable, host});
  // Shared with the exchange, so it can still be read here when the time limit has ended that
  // task.
  auto head_seen = std::make_shared<std::atomic<bool>>(false);
  auto task = whip_exchange(*url, *server, whip_request_text("POST", *url, token, offer), head_seen);
  auto bounded = async::with_timeout(std::move(task), limit);
  auto answered = co_await std::move(bounded);
  if (!answered) {
    // On a timeout the flag decides: a response that had begun is Broken, none at all is TimedOut.
    co_return R(std::unexpect, LinkError{head_seen->load() ? LinkErrorKind::Broken : LinkErrorKind::TimedOut, host});
  }
  if (!*answered) {
    co_return R(std::unexpect,
                LinkError{answered->error() == WhipHttpFailure::Broken ? LinkErrorKind::Broken : LinkErrorKind::Unreachable, host});
  }
  // One star opens the timeout's result, the other the exchange's own.
  const HttpResponseReader& answer = **answered;
  const unsigned status = answer.status();
  if (status == 401 || status == 403) {
    co_return R(std::unexpect, LinkError{LinkErrorKind::Refused, fmt::format("{} refused the token (the key).", host)});
  }
  // Any redirect status that gets this far is refused here too.
  if (status < 200 || status > 299) {
    co_return R(std::unexpect, LinkError{LinkErrorKind::Refused, fmt::format("{} answered {}.", host, http_status_text(status))});
  }
  std::optional<WhipUrl> resource;
  // A Location may be relative, such as "/whip/resource/1", and is resolved against the posted
  // address. Without a usable one nothing is deleted, and the test goes on.
  if (const std::string* location = answer.header("location"); location && printable_ascii(*location)) {
    resource = resolve_whip_reference(*url, *location);
  }
  const auto elapsed = std::max(std::chrono::steady_clock::duration::zero(), std::chrono::steady_clock::now() - start);
  const auto executor = co_await async::asio::this_coro::executor;
  // Done before the body is judged, so a session the server opened is also given up when its
  // answer turns out unusable.
  if (resource) delete_whip_resource(executor, std::move(*resource), token);
  const auto sdp = parse_sdp(answer.body());
  if (!sdp) {
    co_return R(std::unexpect, LinkError{LinkErrorKind::Refused, fmt::format("{} answered something that isn't WebRTC.", host)});
  }
  if (auto checked = check_whip_answer(*sdp); !checked) {
    co_return R(std::unexpect,
                LinkError{LinkErrorKind::Refused, fmt::format("{}'s answer won't do: {}.", host, checked.error())});
  }
  co_return R(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed));
}

}  // namespace corvalith::golive
