// The address of a WHIP endpoint: https://, or plain http:// to this computer.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "golive/direct/link_error.hpp"

namespace corvalith::golive {

struct WhipUrl {
  std::string text;    // the address as parsed
  bool https = false;
  std::string host;    // a lower-case name, dotted IPv4, or an IPv6 address in brackets
  std::optional<std::uint16_t> port;
  std::string target;  // the path and query, "/" at least

  [[nodiscard]] std::uint16_t port_or_default() const { return port.value_or(https ? 443 : 80); }
};

// Invalid "The WHIP address isn't a web address." or "A WHIP address is
// https:// (plain http:// only on this computer)."
[[nodiscard]] std::expected<WhipUrl, LinkError> check_whip_address(std::string_view address);

// A reference (a `location` header, absolute or relative) resolved against a
// WHIP address; none when it doesn't make one (plain http:// to another
// computer included: the token goes with it).
[[nodiscard]] std::optional<WhipUrl> resolve_whip_reference(const WhipUrl& base, std::string_view reference);

}  // namespace corvalith::golive
