/*
 * Wraps one non-blocking UDP socket, plus the two steps that lead up to using it: picking a local
 * address and resolving a host. A socket comes from bind, or from bind_udp_on_link when a link or
 * address is named. The try_ sends then go straight to the system call, while send_to and
 * receive_from suspend their coroutine until Asio finishes. Two converters at the top translate
 * addresses on the way in and out, and failures are returned as error codes.
 */
#include "golive/conn/udp_socket.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/async/blocking.hpp"

namespace corvalith::golive {

namespace asio = boost::asio;
using udp = asio::ip::udp;

namespace {

// Makes an awaited operation hand back its error code as the first part of a tuple; with plain
// use_awaitable a failed send or receive would throw inside the coroutine.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

udp::endpoint to_endpoint(const SocketAddress& a) {
  if (a.ip.v6) {
    asio::ip::address_v6::bytes_type b;
    std::copy(a.ip.bytes.begin(), a.ip.bytes.end(), b.begin());
    return {asio::ip::address_v6(b), a.port};
  }
  return {asio::ip::address_v4({a.ip.bytes[0], a.ip.bytes[1], a.ip.bytes[2], a.ip.bytes[3]}), a.port};
}

SocketAddress from_endpoint(const udp::endpoint& e) {
  SocketAddress a;
  a.port = e.port();
  if (e.address().is_v6()) {
    const auto v6 = e.address().to_v6();
    // An IPv4 peer seen through an IPv6 socket arrives as a mapped address. It is unwrapped to its
    // four bytes and v6 is not set, so it takes the same form as a plain IPv4 peer.
    if (v6.is_v4_mapped()) {
      const auto b = asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_bytes();
      std::copy(b.begin(), b.end(), a.ip.bytes.begin());
      return a;
    }
    const auto b = v6.to_bytes();
    std::copy(b.begin(), b.end(), a.ip.bytes.begin());
    a.ip.v6 = true;
  } else {
    const auto b = e.address().to_v4().to_bytes();
    std::copy(b.begin(), b.end(), a.ip.bytes.begin());
  }
  return a;
}

}  // namespace

struct UdpSocket::Impl {
  udp::socket socket;
};

UdpSocket::UdpSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UdpSocket::UdpSocket(UdpSocket&&) noexcept = default;
UdpSocket& UdpSocket::operator=(UdpSocket&&) noexcept = default;
UdpSocket::~UdpSocket() = default;

std::expected<UdpSocket, std::error_code> UdpSocket::bind(const async::Executor& executor, const SocketAddress& local) {
  // SOCK_CLOEXEC has to be part of this call: setting the flag afterwards would leave a moment in
  // which a child process could inherit the descriptor.
  const int fd = ::socket(local.ip.v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  udp::socket socket(executor);
  boost::system::error_code ec;
  socket.assign(local.ip.v6 ? udp::v6() : udp::v4(), fd, ec);
  // Until assign succeeds the descriptor must be closed by hand. From then on the Asio object owns
  // it, so a failed bind below can simply return.
  if (ec) {
    ::close(fd);
    return std::unexpected(std::error_code(ec));
  }
  socket.bind(to_endpoint(local), ec);
  if (ec) return std::unexpected(std::error_code(ec));
  return UdpSocket(std::make_unique<Impl>(Impl{std::move(socket)}));
}

// Sends nothing on the network; it only records the peer, which try_send relies on because it
// passes no address.
std::expected<void, std::error_code> UdpSocket::connect(const SocketAddress& remote) {
  boost::system::error_code ec;
  impl_->socket.connect(to_endpoint(remote), ec);
  if (ec) return std::unexpected(std::error_code(ec));
  return {};
}

// After a bind to port 0 this reports the port the system chose.
std::optional<SocketAddress> UdpSocket::local_address() const {
  boost::system::error_code ec;
  const auto e = impl_->socket.local_endpoint(ec);
  if (ec) return std::nullopt;
  return from_endpoint(e);
}

std::expected<std::size_t, std::error_code> UdpSocket::try_send(ByteView d) {
  const auto n = ::send(impl_->socket.native_handle(), d.data(), d.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  return static_cast<std::size_t>(n);
}

std::expected<std::size_t, std::error_code> UdpSocket::try_send_to(ByteView d, const SocketAddress& to) {
  const udp::endpoint e = to_endpoint(to);
  const auto n = ::sendto(impl_->socket.native_handle(), d.data(), d.size(), MSG_DONTWAIT | MSG_NOSIGNAL, e.data(),
                          static_cast<socklen_t>(e.size()));
  if (n < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  return static_cast<std::size_t>(n);
}

// The datagram's bytes are not copied here, so the caller keeps them alive until the task ends;
// `to` is taken by value and lives in the coroutine.
async::Task<std::expected<std::size_t, std::error_code>> UdpSocket::send_to(ByteView d, SocketAddress to) {
  auto [ec, n] = co_await impl_->socket.async_send_to(asio::buffer(d.data(), d.size()), to_endpoint(to), kTuple);
  if (ec) co_return std::unexpected(std::error_code(ec));
  co_return n;
}

async::Task<std::expected<std::pair<std::size_t, SocketAddress>, std::error_code>> UdpSocket::receive_from(
    std::span<std::uint8_t> into) {
  udp::endpoint from;
  // A datagram longer than the buffer is cut to fit and its remainder is lost, so size the buffer
  // for the largest one expected.
  auto [ec, n] = co_await impl_->socket.async_receive_from(asio::buffer(into.data(), into.size()), from, kTuple);
  if (ec) co_return std::unexpected(std::error_code(ec));
  co_return std::pair{n, from_endpoint(from)};
}

void UdpSocket::close() {
  boost::system::error_code ignored;
  impl_->socket.close(ignored);
}

std::expected<UdpSocket, LinkFailure> bind_udp_on_link(const async::Executor& executor, std::string_view bind,
                                                     const SocketAddress& destination) {
  auto local = local_address_for(bind, destination, list_interfaces());
  if (!local) return std::unexpected(local.error());
  auto socket = UdpSocket::bind(executor, SocketAddress{*local, 0});
  if (!socket) return std::unexpected(LinkFailure{socket.error(), socket.error().message()});
  return std::move(*socket);
}

async::Task<std::expected<std::vector<SocketAddress>, std::error_code>> resolve_host(std::string host,
                                                                                    std::uint16_t port) {
  if (const auto ip = parse_ip(host)) co_return std::vector<SocketAddress>{{*ip, port}};
  auto lookup = [host, port]() -> std::expected<std::vector<SocketAddress>, std::error_code> {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) return std::unexpected(std::make_error_code(std::errc::host_unreachable));
    std::vector<SocketAddress> out;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
      SocketAddress s;
      s.port = port;
      if (a->ai_family == AF_INET) {
        std::memcpy(s.ip.bytes.data(), &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, 4);
      } else if (a->ai_family == AF_INET6) {
        s.ip.v6 = true;
        std::memcpy(s.ip.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, 16);
      } else {
        continue;
      }
      // Drops repeats while keeping the resolver's order; the linear search suits such short
      // lists.
      if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
    ::freeaddrinfo(list);
    return out;
  };
  auto job = async::spawn_blocking(std::move(lookup));
  auto got = co_await std::move(job);
  // Two results are nested: the outer one is empty when the blocking job gave no answer, the inner
  // one holds the lookup's own addresses or error.
  if (!got) co_return std::unexpected(std::make_error_code(std::errc::operation_canceled));
  co_return std::move(*got);
}

}  // namespace corvalith::golive
