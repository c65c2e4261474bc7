// The computer's network connections ("links") a stream may go out through:
// the usable ones, the one the system's own route uses, the next one to try
// for a failing destination, and the link a user's bind text names. Plain
// blocking functions over the system's interface list; nothing is kept.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "golive/net/socket_address.hpp"

namespace corvalith::golive {

struct NetworkLink {
  std::string name;
  IpAddress address;
  bool operator==(const NetworkLink&) const = default;
};

// Why a link or address can't be used, with the text the user reads.
struct LinkFailure {
  std::error_code code;  // no_such_device_or_address (not found), invalid_argument, or the system's
  std::string text;
};

// One interface address as the system lists it (for tests: a list of one's own).
using InterfaceAddresses = std::vector<NetworkLink>;

// The system's list, every address of every interface, in its order; an error
// when it can't be read.
[[nodiscard]] std::expected<InterfaceAddresses, std::error_code> system_interface_addresses();

// One link per interface name (its first IPv4 address that is not loopback,
// 0.0.0.0 or link-local), sorted by name; empty when the list can't be read.
[[nodiscard]] std::vector<NetworkLink> list_interfaces();
[[nodiscard]] std::vector<NetworkLink> list_interfaces(const InterfaceAddresses& all);

// list_interfaces without virtual and tunnel interfaces (by their names).
[[nodiscard]] std::vector<NetworkLink> list_network_links();
[[nodiscard]] std::vector<NetworkLink> without_virtual_links(std::vector<NetworkLink> links);

// The local address of the system's default route, found without sending.
[[nodiscard]] std::optional<IpAddress> probe_primary_address();

// The link after `last` among those not holding the primary address; the first
// when there is no `last`; none after the last candidate.
[[nodiscard]] std::optional<NetworkLink> next_link(const std::optional<std::string>& last,
                                                   const std::vector<NetworkLink>& links,
                                                   const std::optional<IpAddress>& primary);

// The interface of exactly that name, or holding exactly that address (every
// address counts here); "no connection named {}" otherwise.
[[nodiscard]] std::expected<NetworkLink, LinkFailure> resolve_bind_text(std::string_view bind);
[[nodiscard]] std::expected<NetworkLink, LinkFailure> resolve_bind_text(std::string_view bind,
                                                                      const InterfaceAddresses& all);

// The local address a UDP socket for `destination` binds on a bind text: the
// address itself, or the named link's; refused when the families differ.
[[nodiscard]] std::expected<IpAddress, LinkFailure> local_address_for(std::string_view bind,
                                                                     const SocketAddress& destination,
                                                                     const std::vector<NetworkLink>& links);

}  // namespace corvalith::golive
