#include "server/http/listener.hpp"

#include <fmt/core.h>

#include "server/http/listener_impl.hpp"

namespace corvalith::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

TcpListener::TcpListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TcpListener::TcpListener(TcpListener&&) noexcept = default;
TcpListener& TcpListener::operator=(TcpListener&&) noexcept = default;
TcpListener::~TcpListener() = default;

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
  boost::system::error_code ec;
  acceptor.open(ep.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(ep, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected(std::error_code(ec));
  return TcpListener(std::make_unique<TcpListener::Impl>(TcpListener::Impl{std::move(acceptor)}));
}

}  // namespace corvalith::server
