// Binding the local server: the port it bound last when there is one, then
// 47820 and the next ports up to 20 in all, then a port the system picks;
// while the system is out of network resources the whole pass is tried again,
// 12 times, 250 ms apart doubling to 2 s.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "base/async/task.hpp"
#include "server/http/listener.hpp"

namespace corvalith::server {

struct BindError {
  std::error_code code;
  std::string message;  // the system's text, or the out-of-resources advice
};
std::string to_text(const BindError& e);

inline constexpr std::uint16_t kPortWindow = 20;
inline constexpr unsigned kBindAttempts = 12;
inline constexpr std::chrono::milliseconds kFirstBindDelay{250};
inline constexpr std::chrono::milliseconds kMostBindDelay{2000};

using BindPort = std::function<std::expected<TcpListener, std::error_code>(Ipv4, std::uint16_t)>;
using BindWait = std::function<async::Task<void>(std::chrono::milliseconds)>;

// "Out of memory", or the system's codes for too many open sockets and no
// buffer space.
bool is_out_of_network_resources(const std::error_code& ec);

struct BindOutcome {
  struct Bound { TcpListener listener; };
  struct OutOfResources { std::error_code error; };
  struct Failed { std::error_code error; };
  std::variant<Bound, OutOfResources, Failed> value;
};

// `last`: the port bound last, tried first (overlay addresses saved elsewhere keep working).
BindOutcome bind_port_range(const BindPort& bind, Ipv4 address, std::uint16_t port,
                            std::optional<std::uint16_t> last = std::nullopt);

async::Task<std::expected<TcpListener, BindError>> bind_with_retry(BindPort bind, BindWait wait, Ipv4 address,
                                                                   std::uint16_t port,
                                                                   std::optional<std::uint16_t> last = std::nullopt,
                                                                   unsigned attempts = kBindAttempts,
                                                                   std::chrono::milliseconds delay = kFirstBindDelay);

}  // namespace corvalith::server
