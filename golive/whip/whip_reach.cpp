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

namespace corvalith::golive {
namespace {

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
  for (const auto b : raw) out.push_back(kChars[b % kChars.size()]);
  return out;
}

std::uint32_t random_u32() {
  std::array<std::uint8_t, 4> b{};
  (void)random_bytes(b);
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

bool header_safe(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
  });
}

bool printable_ascii(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u < 0x7F);
  });
}

std::string host_header(const WhipUrl& url) {
  return url.port ? fmt::format("{}:{}", url.host, *url.port) : url.host;
}

std::string request_text(std::string_view method, const WhipUrl& url, std::string_view token, std::string_view body) {
  std::string r = fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\nAccept: */*\r\nConnection: close\r\n", method, url.target,
                              host_header(url));
  if (!body.empty() || method == "POST") {
    r += fmt::format("Content-Type: application/sdp\r\nContent-Length: {}\r\n", body.size());
  }
  if (!token.empty()) r += fmt::format("Authorization: Bearer {}\r\n", token);
  r += "\r\n";
  r += body;
  return r;
}

enum class HttpFailure : std::uint8_t { Unreachable, Broken };

// One request on a connection of its own; the reader once the answer is whole.
async::Task<std::expected<HttpResponseReader, HttpFailure>> exchange(WhipUrl url, std::optional<SocketAddress> server,
                                                                    std::string request,
                                                                    std::shared_ptr<std::atomic<bool>> head_seen) {
  TcpRoute route;
  route.fixed_address = server;
  auto connect = connect_tcp(bare_host(url.host), url.port_or_default(), route);
  auto tcp = co_await std::move(connect);
  if (!tcp) co_return std::unexpected(HttpFailure::Unreachable);
  std::unique_ptr<ByteStream> stream = std::move(*tcp);
  if (url.https) {
    auto tls = start_tls(std::move(stream), bare_host(url.host));
    auto secured = co_await std::move(tls);
    if (!secured) co_return std::unexpected(HttpFailure::Unreachable);
    stream = std::move(*secured);
  }
  auto write = write_all(*stream, ByteView(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()));
  if (!co_await std::move(write)) co_return std::unexpected(HttpFailure::Unreachable);
  HttpResponseReader reader;
  Bytes buffer(16384);
  for (;;) {
    auto read = stream->read_some(buffer);
    auto got = co_await std::move(read);
    HttpResponseReader::State state{};
    if (!got || *got == 0) {
      state = reader.close();
    } else {
      state = reader.feed(ByteView(buffer.data(), *got));
    }
    if (reader.head_done()) head_seen->store(true);
    if (state == HttpResponseReader::State::Done) break;
    if (state == HttpResponseReader::State::Bad) {
      co_return std::unexpected(reader.head_done() || head_seen->load() ? HttpFailure::Broken : HttpFailure::Unreachable);
    }
  }
  co_return std::move(reader);
}

async::Task<void> send_whip_delete(WhipUrl resource, std::string token) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto task = exchange(resource, std::nullopt, request_text("DELETE", resource, token, ""), flag);
  auto bounded = async::with_timeout(std::move(task), kWhipDeleteLimit);
  (void)co_await std::move(bounded);
}

}  // namespace

async::Task<std::optional<SocketAddress>> resolve_whip_server(std::string host, std::uint16_t port) {
  auto resolve = resolve_host(bare_host(host), port);
  auto bounded = async::with_timeout(std::move(resolve), kWhipResolveLimit);
  auto got = co_await std::move(bounded);
  if (!got || !*got || (*got)->empty()) co_return std::nullopt;
  co_return (*got)->front();
}

std::optional<std::string> host_candidate_problem(const IpAddress& ip) {
  const auto& b = ip.bytes;
  bool bad = false;
  if (!ip.v6) {
    bad = b[0] == 0 || b[0] == 255 || (b[0] == 169 && b[1] == 254) || (b[0] & 0xF0) == 224;
  } else {
    bad = ip.unspecified() || b[0] == 0xFF;
  }
  if (!bad) return std::nullopt;
  return fmt::format("invalid ip {}", ip_text(ip));
}

async::Task<std::expected<WhipEndpoint, WhipEndpointError>> prepare_whip_endpoint(SocketAddress server) {
  const auto executor = co_await async::asio::this_coro::executor;
  const SocketAddress any{server.ip.v6 ? IpAddress{.v6 = true} : IpAddress::v4(0, 0, 0, 0), 0};
  auto probe = UdpSocket::bind(executor, any);
  if (!probe || !probe->connect(server)) co_return std::unexpected(whip_endpoint_error::Socket{});
  const auto from = probe->local_address();
  if (!from) co_return std::unexpected(whip_endpoint_error::Socket{});
  auto media = UdpSocket::bind(executor, SocketAddress{from->ip, 0});
  if (!media) co_return std::unexpected(whip_endpoint_error::Socket{});
  const auto local = media->local_address();
  if (!local) co_return std::unexpected(whip_endpoint_error::Socket{});
  if (auto problem = host_candidate_problem(local->ip)) {
    co_return std::unexpected(whip_endpoint_error::Candidate{"ICE bad candidate: " + *problem});
  }
  auto dtls = DtlsEndpoint::create();
  if (!dtls) co_return std::unexpected(whip_endpoint_error::Offer{});
  co_return WhipEndpoint{std::move(*media), *local, std::move(*dtls), ice_text(8), ice_text(24)};
}

void delete_whip_resource(const async::Executor& executor, WhipUrl resource, std::string token) {
  async::spawn(executor, "whip delete", send_whip_delete(std::move(resource), std::move(token)));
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
  const auto start = std::chrono::steady_clock::now();
  const std::string token(base::trim(destination.key));
  // A token that can't stand in a header is refused before anything is sent.
  if (!header_safe(token)) co_return R(std::unexpect, LinkError{LinkErrorKind::Unreachable, host});
  auto head_seen = std::make_shared<std::atomic<bool>>(false);
  auto task = exchange(*url, *server, request_text("POST", *url, token, offer), head_seen);
  auto bounded = async::with_timeout(std::move(task), limit);
  auto answered = co_await std::move(bounded);
  if (!answered) {
    co_return R(std::unexpect, LinkError{head_seen->load() ? LinkErrorKind::Broken : LinkErrorKind::TimedOut, host});
  }
  if (!*answered) {
    co_return R(std::unexpect,
                LinkError{answered->error() == HttpFailure::Broken ? LinkErrorKind::Broken : LinkErrorKind::Unreachable, host});
  }
  const HttpResponseReader& answer = **answered;
  const unsigned status = answer.status();
  if (status == 401 || status == 403) {
    co_return R(std::unexpect, LinkError{LinkErrorKind::Refused, fmt::format("{} refused the token (the key).", host)});
  }
  if (status < 200 || status > 299) {
    co_return R(std::unexpect, LinkError{LinkErrorKind::Refused, fmt::format("{} answered {}.", host, http_status_text(status))});
  }
  std::optional<WhipUrl> resource;
  if (const std::string* location = answer.header("location"); location && printable_ascii(*location)) {
    resource = resolve_whip_reference(*url, *location);
  }
  const auto elapsed = std::max(std::chrono::steady_clock::duration::zero(), std::chrono::steady_clock::now() - start);
  const auto executor = co_await async::asio::this_coro::executor;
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
