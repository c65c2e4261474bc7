// The local server's configuration and the small decisions its checks take:
// which Host and which Origin are accepted, which peers may use an API key,
// how a token is read from a query, and the cross-origin and rate-limit
// headers an answer carries.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/env_config.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

inline constexpr std::uint16_t kFirstPort = 47820;

struct ServerConfig {
  std::vector<std::string> allowed_origins;
  std::uint16_t port = kFirstPort;
  bool lan_access = false;
};

// Port 47820, no LAN access, and the origin in CORVALITH_DEV_ORIGIN when it is
// set, valid UTF-8 and not empty.
ServerConfig server_config_default(const engine::EnvLookup& env);
ServerConfig server_config_default();

// The addresses of this machine's interfaces as URL host texts ("192.168.1.20",
// "[fe80::1]"); read when a LAN Host has to be checked.
using LocalAddresses = std::function<std::vector<std::string>()>;
std::vector<std::string> machine_ip_literals();

// Without LAN access only "127.0.0.1:<port>" and "localhost:<port>". With it,
// also "[::1]:<port>" and an IP literal of this machine with the port: a name
// that only resolves here (DNS rebinding) never passes.
bool host_allowed(const ServerConfig& config, const Headers& headers, const LocalAddresses& local);

// No Origin (or one that is not printable ASCII), this computer's own page
// origin, an entry of `allowed_origins`, or with LAN access the request's own
// "http://" + Host.
bool origin_allowed(const ServerConfig& config, const Headers& headers);

// The value of the first "name=value" pair of the query with that name and a
// non-empty value, as written (no percent-decoding).
std::optional<std::string_view> read_query_token(std::optional<std::string_view> query, std::string_view name);

void set_rate_limit_headers(Headers& headers, std::uint64_t limit, std::uint64_t remaining);
void apply_cors_headers(Headers& headers, const std::optional<std::string>& origin);

}  // namespace corvalith::server
