// The server address of an RTMP or RTMPS destination, checked and split into
// what a connection needs. The stream key is not part of it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "golive/net/socket_address.hpp"

namespace corvalith::golive {

struct RtmpTarget {
  std::string host;  // lower-cased (ASCII letters)
  std::string path;  // the application and what follows, no leading or trailing "/"
  std::string url;   // scheme, "://", the host part as typed (with its port), "/", path
  std::optional<std::string> bind;             // the network connection to send through
  std::optional<SocketAddress> fixed_address;  // an address to use instead of resolving
  std::uint16_t port = 1935;
  bool tls = false;
  std::uint8_t family = 0;  // 0 any, 1 IPv4 only, 2 IPv6 only
  bool operator==(const RtmpTarget&) const = default;
};

enum class RtmpUrlError : std::uint8_t { BadScheme, NoHost, NoPath, BadPort, BadCharacter, TooLong };

// The sentence for the user.
[[nodiscard]] std::string_view rtmp_url_error_text(RtmpUrlError error);

[[nodiscard]] std::expected<RtmpTarget, RtmpUrlError> parse_rtmp_server_url(std::string_view text);

}  // namespace corvalith::golive
