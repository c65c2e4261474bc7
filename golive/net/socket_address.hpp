// IP addresses and socket addresses as plain values, so that records and
// checks need no socket library.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::golive {

struct IpAddress {
  std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four
  bool v6 = false;
  bool operator==(const IpAddress&) const = default;

  [[nodiscard]] static IpAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    IpAddress ip;
    ip.bytes[0] = a, ip.bytes[1] = b, ip.bytes[2] = c, ip.bytes[3] = d;
    return ip;
  }
  [[nodiscard]] bool unspecified() const;
  [[nodiscard]] bool loopback() const;
};

// The whole text as an IPv4 address, else as an IPv6 address (no brackets).
[[nodiscard]] std::optional<IpAddress> parse_ip(std::string_view text);
[[nodiscard]] std::optional<IpAddress> parse_ipv4(std::string_view text);
[[nodiscard]] std::optional<IpAddress> parse_ipv6(std::string_view text);
[[nodiscard]] std::string ip_text(const IpAddress& ip);

struct SocketAddress {
  IpAddress ip;
  std::uint16_t port = 0;
  bool operator==(const SocketAddress&) const = default;
};

// "1.2.3.4:5" or "[::1]:5".
[[nodiscard]] std::string socket_address_text(const SocketAddress& address);

}  // namespace corvalith::golive
