// A UDP socket on the asynchronous runtime, close-on-exec from the start, for
// SRTLA's links, RIST and WebRTC. Only this file's source compiles Asio's UDP code.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/async/task.hpp"
#include "golive/net/network_links.hpp"
#include "golive/net/socket_address.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

class UdpSocket {
 public:
  struct Impl;
  explicit UdpSocket(std::unique_ptr<Impl> impl);
  UdpSocket(UdpSocket&&) noexcept;
  UdpSocket& operator=(UdpSocket&&) noexcept;
  ~UdpSocket();

  // Bound to `local` (port 0: the system picks one).
  [[nodiscard]] static std::expected<UdpSocket, std::error_code> bind(const async::Executor& executor,
                                                                    const SocketAddress& local);

  // Fixes the peer: sends go there and only its datagrams arrive.
  [[nodiscard]] std::expected<void, std::error_code> connect(const SocketAddress& remote);
  [[nodiscard]] std::optional<SocketAddress> local_address() const;

  // Sends without waiting (a full buffer is an error); to the connected peer or to `to`.
  [[nodiscard]] std::expected<std::size_t, std::error_code> try_send(ByteView datagram);
  [[nodiscard]] std::expected<std::size_t, std::error_code> try_send_to(ByteView datagram, const SocketAddress& to);
  async::Task<std::expected<std::size_t, std::error_code>> send_to(ByteView datagram, SocketAddress to);
  async::Task<std::expected<std::pair<std::size_t, SocketAddress>, std::error_code>> receive_from(
      std::span<std::uint8_t> into);
  void close();

 private:
  std::unique_ptr<Impl> impl_;
};

// A UDP socket for `destination` bound on a link (by name) or an address (35.101's
// bind text rules): "no connection named {}" or "{} can't reach {}" otherwise.
[[nodiscard]] std::expected<UdpSocket, LinkFailure> bind_udp_on_link(const async::Executor& executor,
                                                                   std::string_view bind, const SocketAddress& destination);

// Resolves a host and port with the system resolver on the blocking pool; the
// addresses in its order (IP literals without a lookup).
async::Task<std::expected<std::vector<SocketAddress>, std::error_code>> resolve_host(std::string host,
                                                                                    std::uint16_t port);

}  // namespace corvalith::golive
