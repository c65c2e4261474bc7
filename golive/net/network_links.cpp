/*
 * Lists the system's interface addresses, narrows them to links a stream can use, and resolves a
 * bind text to a link or local address. The overloads taking a list do the filtering and matching,
 * while those without one fetch a fresh list first. next_link steps through the links other than
 * the primary one, whose address probe_primary_address can supply. Failures travel as expected or
 * optional values, and list_interfaces turns a failed listing into an empty result.
 */
#include "golive/net/network_links.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/text/whitespace.hpp"

namespace corvalith::golive {
namespace {

// Matched against the start of a name, so "lo" covers "lo0". "tun" doesn't cover "utun3", hence
// both entries.
constexpr std::array<std::string_view, 16> kVirtualPrefixes{"utun", "awdl", "llw",  "bridge", "anpi", "ap",
                                                           "gif",  "stf",  "vmnet", "docker", "veth", "tun",
                                                           "tap",  "ipsec", "ppp",  "lo"};

LinkFailure not_found(std::string_view name) {
  return {std::make_error_code(std::errc::no_such_device_or_address), "no connection named " + std::string(name)};
}

bool usable_v4(const IpAddress& ip) {
  // Comes first because the checks below read the leading bytes as IPv4 octets.
  if (ip.v6) return false;
  if (ip.bytes[0] == 127 || ip.unspecified()) return false;
  return !(ip.bytes[0] == 169 && ip.bytes[1] == 254);
}

}  // namespace

std::expected<InterfaceAddresses, std::error_code> system_interface_addresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  InterfaceAddresses out;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // getifaddrs may list an interface without an address, and the family can't be read through a
    // null pointer.
    if (a->ifa_addr == nullptr || a->ifa_name == nullptr) continue;
    IpAddress ip;
    if (a->ifa_addr->sa_family == AF_INET) {
      // Copied in network order, so bytes[0] is the first octet, as usable_v4 expects.
      std::memcpy(ip.bytes.data(), &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, 4);
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      ip.v6 = true;
      std::memcpy(ip.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr, 16);
    } else {
      continue;
    }
    // The name is copied into a string, so the result doesn't point into the list freed below.
    out.push_back({a->ifa_name, ip});
  }
  ::freeifaddrs(list);
  return out;
}

std::vector<NetworkLink> list_interfaces(const InterfaceAddresses& all) {
  std::vector<NetworkLink> kept;
  for (const auto& a : all) {
    if (usable_v4(a.address)) kept.push_back(a);
  }
  // std::unique drops only neighbouring duplicates and keeps the first, so sorting must precede
  // it. The stable sort keeps the system's order within a name: en1 A, en0 B, en0 C becomes en0 B,
  // en1 A.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
  kept.erase(std::unique(kept.begin(), kept.end(), [](const auto& x, const auto& y) { return x.name == y.name; }),
             kept.end());
  return kept;
}

std::vector<NetworkLink> list_interfaces() {
  const auto all = system_interface_addresses();
  return all ? list_interfaces(*all) : std::vector<NetworkLink>{};
}

std::vector<NetworkLink> without_virtual_links(std::vector<NetworkLink> links) {
  std::erase_if(links, [](const NetworkLink& l) {
    if (l.name.size() < 2) return false;
    return std::any_of(kVirtualPrefixes.begin(), kVirtualPrefixes.end(),
                       [&](std::string_view p) { return l.name.starts_with(p); });
  });
  return links;
}

std::vector<NetworkLink> list_network_links() { return without_virtual_links(list_interfaces()); }

std::optional<IpAddress> probe_primary_address() {
  // Connecting a datagram socket sends nothing; it only makes the system choose a route and with
  // it a local address. The destination is from a range reserved for documentation.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  sockaddr_in doc{};
  doc.sin_family = AF_INET;
  doc.sin_port = htons(9);
  ::inet_pton(AF_INET, "192.0.2.1", &doc.sin_addr);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  // The order matters: getsockname can report the chosen address only after connect. A failed step
  // skips the rest, and the socket is closed either way.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
                  ::connect(fd, reinterpret_cast<sockaddr*>(&doc), sizeof doc) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0;
  ::close(fd);
  if (!ok) return std::nullopt;
  IpAddress ip;
  std::memcpy(ip.bytes.data(), &local.sin_addr, 4);
  if (ip.unspecified()) return std::nullopt;
  return ip;
}

// With en0, en1 and en2, and the primary address on en0, no last gives en1, en1 gives en2, and en2
// gives none. An unknown primary excludes nothing.
std::optional<NetworkLink> next_link(const std::optional<std::string>& last, const std::vector<NetworkLink>& links,
                                     const std::optional<IpAddress>& primary) {
  std::vector<const NetworkLink*> candidates;
  for (const auto& l : links) {
    if (!primary || l.address != *primary) candidates.push_back(&l);
  }
  if (!last) {
    if (candidates.empty()) return std::nullopt;
    return *candidates.front();
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i]->name == *last) {
      if (i + 1 < candidates.size()) return *candidates[i + 1];
      return std::nullopt;
    }
  }
  // A last link that has gone, or now holds the primary address, ends the search instead of
  // restarting it.
  return std::nullopt;
}

std::expected<NetworkLink, LinkFailure> resolve_bind_text(std::string_view bind, const InterfaceAddresses& all) {
  const std::string_view text = base::trim(bind);
  const auto ip = parse_ip(text);
  for (const auto& a : all) {
    // The first match in list order wins, so a name with several addresses may give an IPv6 one.
    if (a.name == text || (ip && a.address == *ip)) return a;
  }
  return std::unexpected(not_found(text));
}

std::expected<NetworkLink, LinkFailure> resolve_bind_text(std::string_view bind) {
  const auto all = system_interface_addresses();
  // A failed listing keeps the system's own code and message, distinct from a name that wasn't
  // found.
  if (!all) return std::unexpected(LinkFailure{all.error(), all.error().message()});
  return resolve_bind_text(bind, *all);
}

std::expected<IpAddress, LinkFailure> local_address_for(std::string_view bind, const SocketAddress& destination,
                                                        const std::vector<NetworkLink>& links) {
  const std::string_view text = base::trim(bind);
  // A literal address is taken as it stands, without looking for it among the links.
  std::optional<IpAddress> local = parse_ip(text);
  if (!local) {
    const auto it = std::find_if(links.begin(), links.end(), [&](const NetworkLink& l) { return l.name == text; });
    if (it == links.end()) return std::unexpected(not_found(text));
    local = it->address;
  }
  // Links from list_interfaces hold only IPv4 addresses, so naming one for an IPv6 destination is
  // refused: "en0 can't reach [::1]:5".
  if (local->v6 != destination.ip.v6) {
    return std::unexpected(LinkFailure{std::make_error_code(std::errc::invalid_argument),
                                       std::string(text) + " can't reach " + socket_address_text(destination)});
  }
  return *local;
}

}  // namespace corvalith::golive
