/*
 * Converts IP addresses between text and fixed byte arrays, and classifies them by their bytes.
 * The v6 flag decides how many bytes count and which family the system calls are given.
 */
#include "golive/net/socket_address.hpp"

#include <arpa/inet.h>

#include <algorithm>

namespace corvalith::golive {

bool IpAddress::unspecified() const {
  const auto n = v6 ? 16 : 4;
  return std::all_of(bytes.begin(), bytes.begin() + n, [](std::uint8_t b) { return b == 0; });
}

bool IpAddress::loopback() const {
  if (!v6) return bytes[0] == 127;
  return std::all_of(bytes.begin(), bytes.begin() + 15, [](std::uint8_t b) { return b == 0; }) && bytes[15] == 1;
}

std::optional<IpAddress> parse_ipv4(std::string_view text) {
  if (text.size() > 15) return std::nullopt;
  // inet_pton needs a terminating null, which a string_view doesn't promise.
  const std::string s(text);
  // The twelve unused bytes stay zero, so the defaulted comparison of all sixteen holds for equal
  // IPv4 addresses.
  IpAddress ip;
  if (::inet_pton(AF_INET, s.c_str(), ip.bytes.data()) != 1) return std::nullopt;
  return ip;
}

std::optional<IpAddress> parse_ipv6(std::string_view text) {
  if (text.size() > 45) return std::nullopt;
  const std::string s(text);
  IpAddress ip;
  ip.v6 = true;
  if (::inet_pton(AF_INET6, s.c_str(), ip.bytes.data()) != 1) return std::nullopt;
  return ip;
}

std::optional<IpAddress> parse_ip(std::string_view text) {
  if (auto v4 = parse_ipv4(text)) return v4;
  return parse_ipv6(text);
}

std::string ip_text(const IpAddress& ip) {
  char buf[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(ip.v6 ? AF_INET6 : AF_INET, ip.bytes.data(), buf, sizeof buf);
  return buf;
}

std::string socket_address_text(const SocketAddress& a) {
  const std::string ip = ip_text(a.ip);
  // Brackets keep the port's colon apart from those of an IPv6 address.
  return (a.ip.v6 ? "[" + ip + "]" : ip) + ":" + std::to_string(a.port);
}

}  // namespace corvalith::golive
