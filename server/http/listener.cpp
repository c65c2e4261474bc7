/*
 * Opens an IPv4 listening socket and reports the address it ended up with. bind_tcp creates the
 * descriptor itself, hands it to an Asio acceptor, then sets options, binds and listens in that
 * order. The finished acceptor moves into the TcpListener's Impl, which the accessors query.
 * Failures come back as std::error_code values, not exceptions.
 */
#include "server/http/listener.hpp"

#include <fmt/core.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "server/http/listener_impl.hpp"

namespace corvalith::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// This and the special members below are defined here because unique_ptr needs the complete Impl
// to destroy it, and the public header only declares it.
TcpListener::TcpListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TcpListener::TcpListener(TcpListener&&) noexcept = default;
TcpListener& TcpListener::operator=(TcpListener&&) noexcept = default;
TcpListener::~TcpListener() = default;

// Asks the socket rather than remembering the request, so after binding to port 0 this gives the
// port the system chose.
std::expected<std::uint16_t, std::error_code> TcpListener::port() const {
  boost::system::error_code ec;
  auto ep = impl_->acceptor.local_endpoint(ec);
  if (ec) return std::unexpected(std::error_code(ec));
  return ep.port();
}

std::expected<std::string, std::error_code> TcpListener::address_text() const {
  boost::system::error_code ec;
  auto ep = impl_->acceptor.local_endpoint(ec);
  if (ec) return std::unexpected(std::error_code(ec));
  return fmt::format("{}:{}", ep.address().to_string(), ep.port());
}

std::expected<TcpListener, std::error_code> bind_tcp(const async::Executor& executor, Ipv4 address,
                                                     std::uint16_t port) {
  tcp::acceptor acceptor(executor);
  const tcp::endpoint ep(asio::ip::address_v4(address.bytes), port);
  // Made close-on-exec by the call that makes it: a child started by another
  // thread meanwhile (the web view's processes) must never hold the port.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  boost::system::error_code ec;
  // Ownership passes to the acceptor only on success: until then the descriptor must be closed by
  // hand, afterwards the acceptor's destructor closes it.
  acceptor.assign(ep.protocol(), fd, ec);
  if (ec) {
    ::close(fd);
    return std::unexpected(std::error_code(ec));
  }
  // Connections are taken with accept4 (connection.cpp), which must not block.
  acceptor.native_non_blocking(true, ec);
  // Must come before bind, which is when the option counts; it lets a restarted server take the
  // port while old connections linger in TIME_WAIT. Each step runs only if ec is still clear, so
  // the first error is the one returned.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(ep, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected(std::error_code(ec));
  return TcpListener(std::make_unique<TcpListener::Impl>(TcpListener::Impl{std::move(acceptor)}));
}

}  // namespace corvalith::server
