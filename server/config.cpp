/*
 * Makes the per-request decisions on Host, Origin and query tokens and writes the cross-origin and
 * rate-limit headers. The functions work only on their arguments and a ServerConfig, apart from
 * the two that read the process environment and the network interfaces. Those can be replaced by a
 * caller through EnvLookup and LocalAddresses. The Host and Origin checks are separate, and
 * neither calls the other.
 */
#include "server/config.hpp"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <fmt/core.h>

#include "base/text/utf8.hpp"

namespace corvalith::server {

ServerConfig server_config_default(const engine::EnvLookup& env) {
  ServerConfig c;
  if (auto dev = env("CORVALITH_DEV_ORIGIN"); dev && !dev->empty() && base::valid_utf8(*dev)) {
    // Kept as written. origin_allowed compares it with the whole header, so scheme, port and a
    // final slash all count.
    c.allowed_origins.push_back(*dev);
  }
  return c;
}

ServerConfig server_config_default() { return server_config_default(engine::process_env); }

std::vector<std::string> machine_ip_literals() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  // A failure gives an empty list, and host_allowed then accepts only the loopback names.
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs may list an interface without an address.
    if (!a->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (a->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) out.emplace_back(text);
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
      // An IPv6 address stands in brackets in a Host header, which keeps its colons apart from the
      // port's.
      if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) out.push_back(fmt::format("[{}]", text));
    }
  }
  // `a` points into this list, so it is freed only after the walk; the texts in `out` are copies.
  freeifaddrs(list);
  return out;
}

bool host_allowed(const ServerConfig& config, const Headers& headers, const LocalAddresses& local) {
  const std::string* host = headers.find("host");
  if (!host || !is_visible_header_text(*host)) return false;
  const std::string port = ":" + std::to_string(config.port);
  if (*host == "127.0.0.1" + port || *host == "localhost" + port) return true;
  if (!config.lan_access) return false;
  if (!host->ends_with(port)) return false;
  const std::string_view name = std::string_view(*host).substr(0, host->size() - port.size());
  if (name == "[::1]") return true;
  // Calling an empty std::function would throw.
  if (!local) return false;
  for (const auto& literal : local()) {
    if (literal == name) return true;
  }
  return false;
}

bool origin_allowed(const ServerConfig& config, const Headers& headers) {
  const std::string* origin = headers.find("origin");
  if (!origin || !is_visible_header_text(*origin)) return true;
  const std::string port = ":" + std::to_string(config.port);
  if (*origin == "http://127.0.0.1" + port || *origin == "http://localhost" + port) return true;
  for (const auto& allowed : config.allowed_origins) {
    if (*origin == allowed) return true;
  }
  if (config.lan_access) {
    // Only a page that the server itself served to this LAN address.
    const std::string* host = headers.find("host");
    // This only compares two headers with each other. Whether Host names this machine is for
    // host_allowed to decide.
    return host && *origin == "http://" + *host;
  }
  return false;
}

std::optional<std::string_view> read_query_token(std::optional<std::string_view> query, std::string_view name) {
  if (!query) return std::nullopt;
  std::string_view rest = *query;
  while (true) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    // Splits at the first "=", so "k=a=b" gives "a=b". An empty value does not end the search. The
    // result is a view into the query.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name && eq + 1 < pair.size()) {
      return pair.substr(eq + 1);
    }
    if (amp == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(amp + 1);
  }
}

void set_rate_limit_headers(Headers& headers, std::uint64_t limit, std::uint64_t remaining) {
  headers.set("x-ratelimit-limit", std::to_string(limit));
  headers.set("x-ratelimit-remaining", std::to_string(remaining));
}

void apply_cors_headers(Headers& headers, const std::optional<std::string>& origin) {
  if (!origin) return;
  // Runs before the first header is set, so a refused origin leaves the headers untouched. The
  // unsigned type matters: as a negative char, a byte from 0x80 up would count as below 0x20.
  for (unsigned char c : *origin) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return;
  }
  headers.set("access-control-allow-origin", *origin);
  headers.set("access-control-allow-headers", "authorization, content-type");
  headers.set("access-control-allow-methods", "GET, POST, PUT, DELETE");
  headers.set("access-control-expose-headers", "content-disposition, retry-after, x-ratelimit-limit, x-ratelimit-remaining");
  // The answer names one origin, so a cache must keep answers to different origins apart.
  headers.set("vary", "Origin");
}

}  // namespace corvalith::server
