/*
 * Opens outgoing TCP connections, turns them into TLS ones and accepts connections on the loopback
 * address, all behind the `ByteStream` interface. `connect_tcp` picks a local address if a link is
 * named, gathers the remote addresses and tries them one by one. `start_tls` then takes the socket
 * out of such a stream, so it works only on streams made here and before other traffic that isn't
 * meant for TLS. Sockets are created by direct system calls and handed to Asio afterwards.
 */
#include "golive/conn/tcp_sockets.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <openssl/ssl.h>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "golive/net/network_links.hpp"

namespace corvalith::golive {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// Makes Asio return the error code beside the result instead of throwing, hence the `auto [ec, n]`
// throughout.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
// Counts for each address, not for the whole connection: three silent addresses take 12 seconds.
constexpr auto kLinkTry = std::chrono::seconds(4);

class TcpStream final : public ByteStream {
 public:
  explicit TcpStream(tcp::socket socket) : socket_(std::move(socket)) {}
  tcp::socket& socket() { return socket_; }

  // `into` must have room: a read into an empty span also gives 0, which readers take for the end
  // of the stream.
  async::Task<std::expected<std::size_t, std::error_code>> read_some(std::span<std::uint8_t> into) override {
    auto [ec, n] = co_await socket_.async_read_some(asio::buffer(into.data(), into.size()), kTuple);
    if (ec == asio::error::eof) co_return std::size_t{0};
    if (ec) co_return std::unexpected(std::error_code(ec));
    co_return n;
  }
  async::Task<std::expected<std::size_t, std::error_code>> write_some(ByteView bytes) override {
    auto [ec, n] = co_await socket_.async_write_some(asio::buffer(bytes.data(), bytes.size()), kTuple);
    if (ec) co_return std::unexpected(std::error_code(ec));
    co_return n;
  }
  async::Task<void> shutdown_send() override {
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    // Nothing here waits, but without a `co_return` this wouldn't be a coroutine and would have no
    // task to return.
    co_return;
  }

 private:
  tcp::socket socket_;
};

class TlsStream final : public ByteStream {
 public:
  // The stream keeps a reference to the context, so it is built from the member; the parameter is
  // already empty by then.
  TlsStream(tcp::socket socket, std::unique_ptr<ssl::context> context)
      : context_(std::move(context)), stream_(std::move(socket), *context_) {}
  ssl::stream<tcp::socket>& stream() { return stream_; }

  async::Task<std::expected<std::size_t, std::error_code>> read_some(std::span<std::uint8_t> into) override {
    auto [ec, n] = co_await stream_.async_read_some(asio::buffer(into.data(), into.size()), kTuple);
    // A peer that drops the connection without TLS's closing message reads as a normal end, so the
    // protocol above has to know by itself whether its data is complete.
    if (ec == asio::error::eof || ec == ssl::error::stream_truncated) co_return std::size_t{0};
    if (ec) co_return std::unexpected(std::error_code(ec));
    co_return n;
  }
  async::Task<std::expected<std::size_t, std::error_code>> write_some(ByteView bytes) override {
    auto [ec, n] = co_await stream_.async_write_some(asio::buffer(bytes.data(), bytes.size()), kTuple);
    if (ec) co_return std::unexpected(std::error_code(ec));
    co_return n;
  }
  async::Task<void> shutdown_send() override {
    // Sends TLS's closing message and waits for the peer's, so this can take as long as the peer
    // does. Whatever comes of it, the TCP sending side is closed afterwards.
    auto [ec] = co_await stream_.async_shutdown(kTuple);
    (void)ec;
    boost::system::error_code ignored;
    stream_.next_layer().shutdown(tcp::socket::shutdown_send, ignored);
  }

 private:
  std::unique_ptr<ssl::context> context_;  // before the stream, which uses it
  ssl::stream<tcp::socket> stream_;
};

// A socket of the family, close-on-exec and non-blocking from the start.
std::expected<tcp::socket, std::error_code> open_socket(const async::Executor& executor, bool v6) {
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  tcp::socket socket(executor);
  boost::system::error_code ec;
  // The socket owns `fd` only once this succeeds. Until then it has to be closed by hand;
  // afterwards the socket's destructor does it.
  socket.assign(v6 ? tcp::v6() : tcp::v4(), fd, ec);
  if (ec) {
    ::close(fd);
    return std::unexpected(std::error_code(ec));
  }
  return socket;
}

// An IPv4 address sits in the first four bytes. No scope id is carried over for IPv6.
asio::ip::address to_asio(const IpAddress& ip) {
  if (ip.v6) {
    asio::ip::address_v6::bytes_type b;
    std::copy(ip.bytes.begin(), ip.bytes.end(), b.begin());
    return asio::ip::address_v6(b);
  }
  return asio::ip::address_v4({ip.bytes[0], ip.bytes[1], ip.bytes[2], ip.bytes[3]});
}

IoFailure failure(std::errc code, std::string text) { return {std::make_error_code(code), std::move(text)}; }

std::string family_name(std::uint8_t family) { return family == 2 ? "IPv6" : "IPv4"; }

// 1 asks for IPv4 and 2 for IPv6; any other value, such as 0, lets every address through.
bool fits_family(const asio::ip::address& a, std::uint8_t family) {
  if (family == 1) return a.is_v4();
  if (family == 2) return a.is_v6();
  return true;
}

async::Task<std::expected<tcp::socket, IoFailure>> connect_one(const async::Executor& executor,
                                                               const tcp::endpoint& remote,
                                                               const std::optional<IpAddress>& local) {
  // The socket has to be of the remote address's family, so each attempt opens a new one.
  auto socket = open_socket(executor, remote.address().is_v6());
  if (!socket) co_return std::unexpected(io_failure(socket.error()));
  if (local) {
    boost::system::error_code ec;
    // Port 0 leaves the choice of the source port to the system; only the address is fixed.
    socket->bind(tcp::endpoint(to_asio(*local), 0), ec);
    if (ec) co_return std::unexpected(io_failure(std::error_code(ec)));
  }
  // Takes the socket by reference, so the socket has to stay in this coroutine's frame until the
  // attempt is over.
  auto attempt = [](tcp::socket& s, tcp::endpoint ep) -> async::Task<boost::system::error_code> {
    auto [ec] = co_await s.async_connect(ep, kTuple);
    co_return ec;
  };
  // Only a connection over a named link gets the short limit. Without one, the wait lasts until
  // the system gives up or the caller stops it.
  if (local) {
    auto bounded = async::with_timeout(attempt(*socket, remote), kLinkTry);
    auto got = co_await std::move(bounded);
    if (!got) {
      co_return std::unexpected(failure(std::errc::timed_out,
                                        fmt::format("{}:{} didn't answer", remote.address().to_string(), remote.port())));
    }
    // Two layers: the outer one was the time limit, this one is the result of connecting.
    if (*got) co_return std::unexpected(io_failure(std::error_code(*got)));
  } else {
    auto ec = co_await attempt(*socket, remote);
    if (ec) co_return std::unexpected(io_failure(std::error_code(ec)));
  }
  co_return std::move(*socket);
}

// The first address of the named interface that fits the family.
std::optional<IpAddress> link_address(std::string_view name, std::uint8_t family) {
  const auto all = system_interface_addresses();
  if (!all) return std::nullopt;
  for (const auto& a : *all) {
    if (a.name != name) continue;
    const IpAddress& ip = a.address;
    // Any family but 2 looks for an IPv4 address, so a link with family 0 goes over IPv4.
    if (family == 2) {
      // Matches fe80::/10: the first byte is FE and the top two bits of the second are 10, so FE
      // BF matches and FE C0 doesn't. Such addresses need a scope id, which `to_asio` doesn't pass
      // on.
      const bool link_local = ip.bytes[0] == 0xFE && (ip.bytes[1] & 0xC0) == 0x80;
      if (ip.v6 && !ip.unspecified() && !ip.loopback() && !link_local) return ip;
    } else if (!ip.v6 && !ip.unspecified()) {
      return ip;
    }
  }
  return std::nullopt;
}

// One per connection, so the roots are read as they are now (SSL_CERT_FILE included).
std::unique_ptr<ssl::context> client_context() {
  // Any failure becomes null, which `start_tls` reports as `CantBuild`; no exception gets out.
  try {
    auto c = std::make_unique<ssl::context>(ssl::context::tls_client);
    boost::system::error_code ec;
    c->set_default_verify_paths(ec);
    if (ec) return nullptr;
    // Without this a client would finish the handshake with a certificate that no known root
    // vouches for.
    c->set_verify_mode(ssl::verify_peer);
    return c;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

async::Task<std::expected<std::unique_ptr<ByteStream>, IoFailure>> connect_tcp(std::string host, std::uint16_t port,
                                                                               TcpRoute route) {
  const auto executor = co_await asio::this_coro::executor;
  std::optional<IpAddress> local;
  if (route.link) {
    local = link_address(*route.link, route.family);
    if (!local) co_return std::unexpected(failure(std::errc::no_such_device_or_address, "no connection named " + *route.link));
  }
  std::vector<tcp::endpoint> remotes;
  // A fixed address saves the name lookup and brings its own port; `host` then only serves the
  // error text. A named link takes precedence and looks the name up anyway.
  if (!route.link && route.fixed_address) {
    const auto a = to_asio(route.fixed_address->ip);
    if (!fits_family(a, route.family)) {
      co_return std::unexpected(failure(std::errc::address_family_not_supported,
                                        fmt::format("{} has no {} address", host, family_name(route.family))));
    }
    remotes.emplace_back(a, route.fixed_address->port);
  } else {
    tcp::resolver resolver(executor);
    auto [ec, results] = co_await resolver.async_resolve(host, std::to_string(port), kTuple);
    if (ec) co_return std::unexpected(io_failure(std::error_code(ec)));
    for (const auto& r : results) remotes.push_back(r.endpoint());
    // With a link, the family of its address decides, since a socket bound to an IPv4 address
    // can't reach an IPv6 one.
    const std::uint8_t want = route.link ? (local->v6 ? 2 : 1) : route.family;
    std::erase_if(remotes, [&](const tcp::endpoint& e) { return !fits_family(e.address(), want); });
    if (remotes.empty()) {
      if (route.link) {
        co_return std::unexpected(
            failure(std::errc::address_not_available, fmt::format("{} has no address {} can reach", host, *route.link)));
      }
      if (route.family != 0) {
        co_return std::unexpected(failure(std::errc::address_family_not_supported,
                                          fmt::format("{} has no {} address", host, family_name(route.family))));
      }
      co_return std::unexpected(failure(std::errc::address_not_available, "could not resolve to any address"));
    }
  }
  // `remotes` has at least one entry here, so this gets filled before it is returned. Only the
  // last address's failure is reported.
  IoFailure last{};
  for (const auto& remote : remotes) {
    auto one = connect_one(executor, remote, local);
    auto socket = co_await std::move(one);
    if (socket) {
      boost::system::error_code ignored;
      socket->set_option(tcp::no_delay(true), ignored);
      co_return std::make_unique<TcpStream>(std::move(*socket));
    }
    last = socket.error();
  }
  co_return std::unexpected(last);
}

async::Task<std::expected<std::unique_ptr<ByteStream>, TlsFailure>> start_tls(std::unique_ptr<ByteStream> tcp_stream,
                                                                             std::string host) {
  // A null stream or another kind of `ByteStream` gives null here and ends as `CantBuild`.
  auto* plain = dynamic_cast<TcpStream*>(tcp_stream.get());
  auto context = client_context();
  if (plain == nullptr || context == nullptr) co_return std::unexpected(TlsFailure::CantBuild);
  auto tls = std::make_unique<TlsStream>(std::move(plain->socket()), std::move(context));
  // Frees the emptied wrapper; `plain` points into it and can't be used from here on.
  tcp_stream.reset();
  auto& s = tls->stream();
  // The name goes out in the first handshake message, so it has to be set before the handshake
  // starts.
  if (host.empty() || !SSL_set_tlsext_host_name(s.native_handle(), host.c_str())) {
    co_return std::unexpected(TlsFailure::BadName);
  }
  // Checking the chain alone would accept a valid certificate made out to another host; this ties
  // it to `host`.
  s.set_verify_callback(ssl::host_name_verification(host));
  auto [ec] = co_await s.async_handshake(ssl::stream_base::client, kTuple);
  // The cause isn't kept: a refused certificate and a lost connection give the same failure.
  if (ec) co_return std::unexpected(TlsFailure::Handshake);
  co_return std::unique_ptr<ByteStream>(std::move(tls));
}

struct LoopbackListener::Impl {
  tcp::acceptor acceptor;
};

// `Impl` is complete only in this file, so the constructor, the moves and the destructor are
// defined here. A listener that was moved from has no `Impl`, and its other methods can't be
// called.
LoopbackListener::LoopbackListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LoopbackListener::LoopbackListener(LoopbackListener&&) noexcept = default;
LoopbackListener& LoopbackListener::operator=(LoopbackListener&&) noexcept = default;
LoopbackListener::~LoopbackListener() = default;

// Asks the socket itself, so after binding to port 0 it gives the port the system chose.
std::optional<std::uint16_t> LoopbackListener::port() const {
  boost::system::error_code ec;
  const auto ep = impl_->acceptor.local_endpoint(ec);
  if (ec) return std::nullopt;
  return ep.port();
}

void LoopbackListener::close() {
  boost::system::error_code ignored;
  impl_->acceptor.close(ignored);
}

async::Task<std::expected<std::unique_ptr<ByteStream>, std::error_code>> LoopbackListener::accept() {
  auto& acceptor = impl_->acceptor;
  for (;;) {
    // Called directly so that the new socket is close-on-exec and non-blocking from its first
    // moment, with no gap in which a child process could inherit it.
    const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      tcp::socket socket(acceptor.get_executor());
      boost::system::error_code ec;
      socket.assign(tcp::v4(), fd, ec);
      if (ec) {
        ::close(fd);
        co_return std::unexpected(std::error_code(ec));
      }
      socket.set_option(tcp::no_delay(true), ec);  // a failure only costs latency
      co_return std::make_unique<TcpStream>(std::move(socket));
    }
    if (errno == EINTR) continue;
    // These two codes only mean that no connection is waiting yet; other errors end the call.
    if (errno != EAGAIN && errno != EWOULDBLOCK) co_return std::unexpected(std::error_code(errno, std::system_category()));
    // Readiness is only a hint, as the connection may be gone again by then, so the loop goes back
    // to `accept4` and doesn't count on one.
    auto [ec] = co_await acceptor.async_wait(tcp::acceptor::wait_read, kTuple);
    if (ec) co_return std::unexpected(std::error_code(ec));
  }
}

std::expected<LoopbackListener, std::error_code> bind_loopback(const async::Executor& executor, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  tcp::acceptor acceptor(executor);
  boost::system::error_code ec;
  acceptor.assign(tcp::v4(), fd, ec);
  if (ec) {
    ::close(fd);
    return std::unexpected(std::error_code(ec));
  }
  // Has to come before `bind` to have an effect; it lets a restarted program take its port again
  // while old connections still linger. Each later step runs only if the ones before it worked, so
  // `ec` keeps the first failure, and the acceptor closes the socket on the way out.
  acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  // `accept` calls `accept4` on the bare handle and would hold up the whole thread if that could
  // block.
  if (!ec) acceptor.native_non_blocking(true, ec);
  if (ec) return std::unexpected(std::error_code(ec));
  return LoopbackListener(std::make_unique<LoopbackListener::Impl>(LoopbackListener::Impl{std::move(acceptor)}));
}

}  // namespace corvalith::golive
