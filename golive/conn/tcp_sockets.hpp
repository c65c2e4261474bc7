// Opening TCP connections (through a chosen network link and address family,
// or the system's route), TLS over them with the server's certificate and host
// name checked, and the loopback listener of the local ingest. Every socket is
// close-on-exec from the call that makes it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "golive/conn/byte_stream.hpp"
#include "golive/net/socket_address.hpp"

namespace corvalith::golive {

// How to reach a host: a link's interface name to send from, a fixed address
// instead of resolving, and the family (0 any, 1 IPv4 only, 2 IPv6 only).
struct TcpRoute {
  std::optional<std::string> link;
  std::optional<SocketAddress> fixed_address;
  std::uint8_t family = 0;
};

// Resolves and connects, trying the addresses in the resolver's order; no time
// limit of its own beyond 4 s per try through a link.
async::Task<std::expected<std::unique_ptr<ByteStream>, IoFailure>> connect_tcp(std::string host, std::uint16_t port,
                                                                               TcpRoute route);

enum class TlsFailure : std::uint8_t { CantBuild, BadName, Handshake };

// The TLS client handshake over a stream from connect_tcp: the chain is checked
// against the system's public roots (or SSL_CERT_FILE's) and the host name,
// which is also the name sent.
async::Task<std::expected<std::unique_ptr<ByteStream>, TlsFailure>> start_tls(std::unique_ptr<ByteStream> tcp,
                                                                             std::string host);

// A TCP listener on 127.0.0.1 only.
class LoopbackListener {
 public:
  struct Impl;
  explicit LoopbackListener(std::unique_ptr<Impl> impl);
  LoopbackListener(LoopbackListener&&) noexcept;
  LoopbackListener& operator=(LoopbackListener&&) noexcept;
  ~LoopbackListener();

  // The bound port; none when the socket can't tell.
  [[nodiscard]] std::optional<std::uint16_t> port() const;
  // The next connection (no-delay on); an error when accepting failed.
  async::Task<std::expected<std::unique_ptr<ByteStream>, std::error_code>> accept();
  void close();

 private:
  std::unique_ptr<Impl> impl_;
};

// Binds 127.0.0.1 at `port` (0: the system chooses).
[[nodiscard]] std::expected<LoopbackListener, std::error_code> bind_loopback(const async::Executor& executor,
                                                                          std::uint16_t port);

}  // namespace corvalith::golive
