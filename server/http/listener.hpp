// A bound TCP listener, without Asio in the header.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <system_error>

#include "base/async/task.hpp"

namespace corvalith::server {

struct Ipv4 {
  std::array<std::uint8_t, 4> bytes{};
  friend bool operator==(const Ipv4&, const Ipv4&) = default;
};
inline constexpr Ipv4 kLoopbackAddress{{127, 0, 0, 1}};
// Binding to this accepts connections on every IPv4 interface, not just from this machine.
inline constexpr Ipv4 kAnyAddress{{0, 0, 0, 0}};

// Move-only; a moved-from listener has no Impl, so it may only be destroyed or assigned to.
class TcpListener {
 public:
  struct Impl;
  explicit TcpListener(std::unique_ptr<Impl> impl);
  TcpListener(TcpListener&&) noexcept;
  TcpListener& operator=(TcpListener&&) noexcept;
  ~TcpListener();

  // The bound address as the system reports it.
  std::expected<std::uint16_t, std::error_code> port() const;
  std::expected<std::string, std::error_code> address_text() const;  // "127.0.0.1:47820"

  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Port 0 lets the system pick a free port, which port() then reports.
std::expected<TcpListener, std::error_code> bind_tcp(const async::Executor& executor, Ipv4 address,
                                                     std::uint16_t port);

}  // namespace corvalith::server
