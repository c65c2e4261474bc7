/*
 * Opens the SRT connection for one direct target and wraps the libsrt socket that carries it.
 * connect_direct checks the address options, gathers them in Options, and then either waits for a
 * caller or resolves the host and connects by call or rendezvous. For an SRTLA address it first
 * starts the bonding sender and points the SRT socket at that sender's local relay. Each blocking
 * libsrt step runs as a job on the blocking pool and hands back an owned socket or an error text,
 * which connect_direct turns into a LinkError.
 */
#include "golive/srt/srt_connection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <srt/srt.h>

#include <cstring>
#include <mutex>

#include "base/async/blocking.hpp"
#include "base/async/first_of.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "golive/direct/direct_checks.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::srt"};
// Has to stay below the outer limit in connect_direct (kSrtConnectLimit plus one second, 11 s), so
// that libsrt normally gives up first and its own error is seen.
constexpr int kConnectMs = 10000;
// The longest one poll holds a pool thread, and so about how long a stopped wait can linger.
constexpr int kAcceptPollMs = 200;

// Sockets may be made on several pool threads at once; call_once makes the later ones wait until
// the library is started.
void start_srt() {
  static std::once_flag once;
  std::call_once(once, [] {
    srt_startup();
    srt_setloglevel(2);  // LOG_CRIT: failures come back as values, not as log output
  });
}

// The storage fits either family; `length` is the size of the one filled in, which libsrt needs
// with the pointer.
struct NativeAddress {
  sockaddr_storage storage{};
  int length = 0;
};

// The port is turned into network byte order, while the address bytes are copied as they are: 16
// for IPv6, the first 4 for IPv4.
NativeAddress native(const SocketAddress& a) {
  NativeAddress n;
  if (a.ip.v6) {
    auto* s = reinterpret_cast<sockaddr_in6*>(&n.storage);
    s->sin6_family = AF_INET6;
    s->sin6_port = htons(a.port);
    std::memcpy(&s->sin6_addr, a.ip.bytes.data(), 16);
    n.length = sizeof(sockaddr_in6);
  } else {
    auto* s = reinterpret_cast<sockaddr_in*>(&n.storage);
    s->sin_family = AF_INET;
    s->sin_port = htons(a.port);
    std::memcpy(&s->sin_addr, a.ip.bytes.data(), 4);
    n.length = sizeof(sockaddr_in);
  }
  return n;
}

// libsrt's failure as text: a rejection says "rejected" with its reason.
std::string last_error(int fd) {
  // libsrt keeps the last error per thread, so this has to run on the thread of the failed call
  // and before another libsrt call. The reject reason is read from the socket, which must still be
  // open.
  int sys = 0;
  const int code = srt_getlasterror(&sys);
  if (code == SRT_ECONNREJ) return std::string("Connection rejected: ") + srt_rejectreason_str(srt_getrejectreason(fd));
  return srt_getlasterror_str();
}

// An empty optional leaves libsrt's default in place. `key_length` is in bytes and is used only
// with a passphrase.
struct Options {
  std::chrono::microseconds latency{};
  std::optional<std::string> stream_id;
  std::optional<SrtBandwidth> bandwidth;
  std::optional<std::string> passphrase;
  int key_length = 16;
};

// The size passed is that of T, so the value must have the very type libsrt expects for the
// option: int for latency, a 64-bit integer for bandwidth, bool for blocking mode.
template <typename T>
bool set(int fd, SRT_SOCKOPT opt, const T& value) {
  return srt_setsockflag(fd, opt, &value, sizeof value) == 0;
}

std::expected<SrtSocket, std::string> new_socket(const Options& o, bool v6) {
  start_srt();
  SrtSocket s(srt_create_socket());
  if (s.fd() == SRT_INVALID_SOCK) return std::unexpected(std::string(srt_getlasterror_str()));
  const int fd = s.fd();
  // libsrt takes whole milliseconds and the rest is cut off: 2,999 microseconds become 2 ms.
  const int latency_ms = static_cast<int>(o.latency.count() / 1000);
  const int live = SRTT_LIVE;
  // The transmission type goes first because setting it resets other options to that type's
  // defaults. The && chain stops at the first failure, so the error text read at the end belongs
  // to it.
  bool ok = set(fd, SRTO_TRANSTYPE, live) && set(fd, SRTO_LATENCY, latency_ms) && set(fd, SRTO_CONNTIMEO, kConnectMs);
  (void)v6;
  if (ok && o.stream_id) ok = srt_setsockflag(fd, SRTO_STREAMID, o.stream_id->data(), static_cast<int>(o.stream_id->size())) == 0;
  if (ok && o.passphrase) {
    ok = srt_setsockflag(fd, SRTO_PASSPHRASE, o.passphrase->data(), static_cast<int>(o.passphrase->size())) == 0 &&
         set(fd, SRTO_PBKEYLEN, o.key_length);
  }
  // A maximum is a fixed cap. With an input rate, a cap of 0 tells libsrt to work it out as the
  // rate plus the overhead: 1,000,000 bytes per second with 25 percent gives 1,250,000. The
  // remaining choice, -1, means no limit.
  if (ok && o.bandwidth) {
    if (const auto* max = std::get_if<srt_bandwidth::Max>(&*o.bandwidth)) {
      ok = set(fd, SRTO_MAXBW, max->bytes_per_second);
    } else if (const auto* input = std::get_if<srt_bandwidth::Input>(&*o.bandwidth)) {
      const std::int64_t zero = 0;
      const int overhead = static_cast<int>(input->overhead_pct);
      ok = set(fd, SRTO_MAXBW, zero) && set(fd, SRTO_INPUTBW, input->bytes_per_second) && set(fd, SRTO_OHEADBW, overhead);
    } else {
      const std::int64_t unlimited = -1;
      ok = set(fd, SRTO_MAXBW, unlimited);
    }
  }
  if (!ok) return std::unexpected(std::string(srt_getlasterror_str()));
  return s;
}

using Connected = std::expected<SrtSocket, std::string>;

// Blocks its thread until the peer answers or the connect timeout passes. On failure the error is
// read before `s` goes out of scope and closes the socket.
Connected call(const Options& o, SocketAddress remote) {
  auto s = new_socket(o, remote.ip.v6);
  if (!s) return s;
  const auto n = native(remote);
  if (srt_connect(s->fd(), reinterpret_cast<const sockaddr*>(&n.storage), n.length) == SRT_ERROR) {
    return std::unexpected(last_error(s->fd()));
  }
  return s;
}

Connected rendezvous(const Options& o, SocketAddress remote, std::uint16_t local_port) {
  auto s = new_socket(o, remote.ip.v6);
  if (!s) return s;
  // Both ends connect at the same time, so the local side is bound too: to any address of the
  // remote's family, on the port the peer is expected to call.
  SocketAddress local{remote.ip.v6 ? IpAddress{.v6 = true} : IpAddress::v4(0, 0, 0, 0), local_port};
  const auto l = native(local), r = native(remote);
  if (srt_rendezvous(s->fd(), reinterpret_cast<const sockaddr*>(&l.storage), l.length,
                     reinterpret_cast<const sockaddr*>(&r.storage), r.length) == SRT_ERROR) {
    return std::unexpected(last_error(s->fd()));
  }
  return s;
}

// A listening socket; accepting happens in short polls so the waiting task can stop.
Connected listen_on(const Options& o, SocketAddress local) {
  auto s = new_socket(o, local.ip.v6);
  if (!s) return s;
  const auto l = native(local);
  const bool no = false;
  // With blocking receive off, srt_accept returns at once when no caller is there. The backlog of
  // 1 fits a destination that takes a single connection.
  if (!set(s->fd(), SRTO_RCVSYN, no) || srt_bind(s->fd(), reinterpret_cast<const sockaddr*>(&l.storage), l.length) == SRT_ERROR ||
      srt_listen(s->fd(), 1) == SRT_ERROR) {
    return std::unexpected(std::string(srt_getlasterror_str()));
  }
  return s;
}

// One poll for a caller: the connection, none (poll again), or the failure.
std::expected<std::optional<SrtSocket>, std::string> accept_once(int listener) {
  const int epoll = srt_epoll_create();
  int events = SRT_EPOLL_IN | SRT_EPOLL_ERR;
  srt_epoll_add_usock(epoll, listener, &events);
  SRTSOCKET ready[1];
  int ready_n = 1;
  const int n = srt_epoll_wait(epoll, ready, &ready_n, nullptr, nullptr, kAcceptPollMs, nullptr, nullptr, nullptr, nullptr);
  srt_epoll_release(epoll);
  // libsrt reports a wait that ran out as an error, so zero and negative results both mean "poll
  // again".
  if (n <= 0) return std::optional<SrtSocket>{};
  sockaddr_storage peer{};
  int len = sizeof peer;
  const SRTSOCKET got = srt_accept(listener, reinterpret_cast<sockaddr*>(&peer), &len);
  if (got == SRT_INVALID_SOCK) {
    int sys = 0;
    // The caller can be gone between the wake-up and the accept; that is no failure of the
    // listener.
    if (srt_getlasterror(&sys) == SRT_EASYNCRCV) return std::optional<SrtSocket>{};
    return std::unexpected(std::string(srt_getlasterror_str()));
  }
  SrtSocket s(got);
  // The accepted socket takes over the listener's non-blocking mode, so blocking receive is
  // switched back on.
  const bool yes = true;
  set(s.fd(), SRTO_RCVSYN, yes);
  return std::optional<SrtSocket>(std::move(s));
}

// Runs a connect job on the pool and flattens two layers of failure: no result at all becomes the
// cancelled text, otherwise the job's own socket or error is passed on.
template <typename F>
async::Task<Connected> blocking(F job) {
  auto run = async::spawn_blocking(std::move(job));
  auto got = co_await std::move(run);
  if (!got) co_return std::unexpected(std::string("the connection attempt was cancelled"));
  co_return std::move(*got);
}

// The key wins over the address's streamid option. It is trimmed first, so a key of spaces alone
// counts as none and " abc " becomes "abc".
std::optional<std::string> stream_id_of(std::string_view key, const DirectTarget& t) {
  const std::string_view trimmed = base::trim(key);
  if (!trimmed.empty()) return std::string(trimmed);
  if (const std::string* id = query_option(t, "streamid")) return *id;
  return std::nullopt;
}

// `relay` is the local address for the SRT socket to call, and `handle` has to be kept for as long
// as the bonding is to run.
struct Bonding {
  SocketAddress relay;
  SrtlaHandle handle;
};

// Binds one UDP socket per network link, connects each to the remote, and hands them with a
// loopback relay socket to the SRTLA sender.
async::Task<std::expected<Bonding, LinkError>> start_bonding(const DirectTarget& t, const SocketAddress& remote) {
  const auto executor = co_await async::asio::this_coro::executor;
  const auto failed = [](std::string why) { return LinkError{LinkErrorKind::Refused, "SRTLA couldn't start (" + why + ")."}; };
  std::vector<std::string> names;
  if (const std::string* via = query_option(t, "via")) names = split_link_names(*via);
  // Without link names in the address, all listed network links are tried.
  if (names.empty()) {
    for (auto& l : list_network_links()) names.push_back(std::move(l.name));
  }
  std::vector<SrtlaLinkSocket> links;
  for (const auto& name : names) {
    auto socket = bind_udp_on_link(executor, name, remote);
    // A link that can't be bound is logged and left out, so the others can still carry the stream.
    // A failed connect, by contrast, ends the whole start.
    if (!socket) {
      base::log_info(kTarget, "SRTLA: a connection can't be used link={} error={}", name, socket.error().text);
      continue;
    }
    if (auto c = socket->connect(remote); !c) co_return std::unexpected(failed(c.error().message()));
    links.push_back({name, std::move(*socket)});
  }
  // When no link could be bound, a single socket on any address leaves the choice of route to the
  // system.
  if (links.empty()) {
    const SocketAddress any{remote.ip.v6 ? IpAddress{.v6 = true} : IpAddress::v4(0, 0, 0, 0), 0};
    auto socket = UdpSocket::bind(executor, any);
    if (!socket) co_return std::unexpected(failed(socket.error().message()));
    if (auto c = socket->connect(remote); !c) co_return std::unexpected(failed(c.error().message()));
    links.push_back({"default", std::move(*socket)});
  }
  // Port 0 lets the system pick a free port, so the real address has to be read back, and before
  // the socket is moved into the sender. The relay is IPv4 even when the remote is IPv6.
  auto relay = UdpSocket::bind(executor, {IpAddress::v4(127, 0, 0, 1), 0});
  if (!relay) co_return std::unexpected(failed(relay.error().message()));
  const auto relay_address = relay->local_address();
  if (!relay_address) co_return std::unexpected(failed("the relay has no address"));
  SrtlaGroupId group{};
  if (RAND_bytes(group.data(), static_cast<int>(group.size())) != 1) co_return std::unexpected(failed("no random bytes"));
  auto handle = start_srtla_sender(executor, std::move(*relay), std::move(links), group);
  co_return Bonding{*relay_address, std::move(handle)};
}

}  // namespace

SrtSocket& SrtSocket::operator=(SrtSocket&& o) noexcept {
  if (this != &o) {
    // The socket held so far is closed before the new one is taken over; `o` is left with -1, so
    // its destructor closes nothing.
    if (fd_ >= 0) srt_close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

SrtSocket::~SrtSocket() {
  if (fd_ >= 0) srt_close(fd_);
}

std::expected<void, std::string> SrtSocket::send(ByteView message) {
  if (srt_sendmsg2(fd_, reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size()), nullptr) ==
      SRT_ERROR) {
    return std::unexpected(std::string(srt_getlasterror_str()));
  }
  return {};
}

std::optional<SrtSocket::Stats> SrtSocket::stats() const {
  SRT_TRACEBSTATS perf{};
  // The last argument, 0, leaves libsrt's counters running, so the totals cover the connection
  // since its start.
  if (srt_bstats(fd_, &perf, 0) == SRT_ERROR) return std::nullopt;
  // msRTT is in fractional milliseconds: 12.5 becomes 12,500 microseconds.
  return Stats{std::chrono::microseconds(static_cast<std::int64_t>(perf.msRTT * 1000.0)), perf.pktSentTotal,
               perf.pktSndLossTotal, perf.pktRetransTotal};
}

async::Task<std::expected<DirectConnection, LinkError>> connect_direct(std::optional<std::chrono::microseconds> latency,
                                                                       std::string address, std::string key,
                                                                       DirectTarget target) {
  // The option checks come before any socket is opened, so a bad address fails without network
  // traffic. The arguments are taken by value because the coroutine uses them after it has been
  // suspended.
  const std::string label = address_text(target);
  auto mode = parse_srt_mode(target);
  if (!mode) co_return std::unexpected(mode.error());
  Options o;
  o.stream_id = stream_id_of(key, target);
  o.latency = latency.value_or(srt_latency_option(target));
  auto bandwidth = check_srt_bandwidth_options(target);
  if (!bandwidth) co_return std::unexpected(bandwidth.error());
  o.bandwidth = *bandwidth;
  if (const std::string* p = query_option_set(target, "passphrase")) {
    const std::size_t n = base::count_chars(*p);
    // Both ends of the range are allowed: 10 and 79 pass, 9 and 80 don't.
    if (n < 10 || n > 79) co_return std::unexpected(LinkError{LinkErrorKind::Invalid, "An SRT passphrase is 10 to 79 letters long."});
    o.passphrase = *p;
    o.key_length = srt_key_length(target);
  }

  if (*mode == SrtMode::Listener) {
    auto local = require_ip_listener(target);
    if (!local) co_return std::unexpected(local.error());
    const auto cant = [&label](const std::string& why) {
      return LinkError{LinkErrorKind::Refused, "Couldn't listen on " + label + " (" + why + ")."};
    };
    auto listen = [o, l = *local] { return listen_on(o, l); };  // named: see base/async/task.hpp
    auto opening = blocking(std::move(listen));
    auto opened = co_await std::move(opening);
    if (!opened) co_return std::unexpected(cant(opened.error()));
    // The jobs get only the number; `opened` owns the listening socket and has to outlive the
    // loop. Returning closes it, whether or not a caller came.
    const int listener = opened->fd();
    // There is no overall time limit here: a listener waits until someone calls, and each poll
    // returns to the coroutine so the wait can be stopped.
    for (;;) {
      auto accept = [listener] { return accept_once(listener); };
      auto poll = async::spawn_blocking(std::move(accept));
      auto got = co_await std::move(poll);
      if (!got) co_return std::unexpected(cant("the wait was cancelled"));
      if (!*got) co_return std::unexpected(cant(got->error()));
      // The layers are the pool's result, accept_once's result and the optional socket. An empty
      // optional starts the next poll.
      if (**got) co_return DirectConnection{std::move(***got), std::nullopt};
    }
  }

  auto resolve = resolve_host(target.host, target.port);
  auto resolved = co_await std::move(resolve);
  if (!resolved || resolved->empty()) co_return std::unexpected(LinkError{LinkErrorKind::Unreachable, label});
  // Only the first resolved address is tried.
  const SocketAddress remote = resolved->front();
  const std::uint16_t local_port = srt_local_port(target);

  std::optional<SrtlaHandle> srtla;
  SocketAddress call_to = remote;
  if (is_srtla_address(address)) {
    auto bond = start_bonding(target, remote);
    auto bonding = co_await std::move(bond);
    if (!bonding) co_return std::unexpected(bonding.error());
    call_to = bonding->relay;
    // Held here during the connect as well, since the SRT handshake already runs through the
    // relay. A failure further down drops the handle with it.
    srtla.emplace(std::move(bonding->handle));
  }
  const bool rendezvous_mode = *mode == SrtMode::Rendezvous;
  // Everything is captured by value: when the time limit ends the wait, the job may still be
  // running on its thread after this coroutine has returned.
  auto connect = [o, call_to, local_port, rendezvous_mode] {
    return rendezvous_mode ? rendezvous(o, call_to, local_port) : call(o, call_to);
  };
  auto attempt = blocking(std::move(connect));
  auto bounded = async::with_timeout(std::move(attempt), kSrtConnectLimit + std::chrono::seconds(1));
  auto connected = co_await std::move(bounded);
  if (!connected) co_return std::unexpected(LinkError{LinkErrorKind::TimedOut, label});
  if (!*connected) {
    int sys = 0;
    (void)sys;
    // libsrt's own timeout arrives as text and is reported as the same kind of error as the outer
    // limit.
    if (connected->error().find("Connection setup failure: connection timed out") != std::string::npos) {
      co_return std::unexpected(LinkError{LinkErrorKind::TimedOut, label});
    }
    co_return std::unexpected(describe_srt_refusal(label, connected->error(), o.passphrase.has_value()));
  }
  co_return DirectConnection{std::move(**connected), std::move(srtla)};
}

}  // namespace corvalith::golive
