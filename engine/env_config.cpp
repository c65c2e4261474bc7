/*
 * Turns environment variables into one configuration, with the built-in identities as the
 * fallback. The ids and the secret pass through as found, while the relay address is trimmed, then
 * checked by scheme and host, and cleared when refused. The test addresses come last, so where
 * they are compiled in they overwrite the platform defaults. Variables are read through the given
 * lookup function, so a caller can supply its own values.
 */
#include "engine/env_config.hpp"

#include <cstdlib>

#include "base/log.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::env"};

std::string choose(const EnvLookup& env, std::string_view name, const std::string& built_in) {
  auto value = env(name);
  // A variable set to empty text can't blank out a built-in value.
  if (!value || value->empty()) return built_in;
  return *value;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

// Wants exactly four decimal parts of one to three digits, each at most 255 and the first 127.
// "127.1" fails with two parts, and "127.0.0.1.evil.example" fails at "evil", which is too long.
bool is_ipv4_loopback(std::string_view host) {
  int parts = 0;
  std::size_t i = 0;
  bool first = true;
  // The <= gives a trailing dot one more, empty part, so "127.0.0.1." is refused; an empty host
  // fails the same way.
  while (i <= host.size()) {
    std::size_t end = host.find('.', i);
    if (end == std::string_view::npos) end = host.size();
    std::string_view part = host.substr(i, end - i);
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    if (first && value != 127) return false;
    first = false;
    ++parts;
    i = end + 1;
    if (end == host.size()) break;
  }
  return parts == 4;
}

}  // namespace

std::optional<std::string> process_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (!base::valid_utf8(text)) return std::nullopt;
  return text;
}

bool is_loopback_url_host(std::string_view host) {
  if (host == "[::1]" || host == "::1") return true;
  std::string lower(host);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "localhost") return true;
  return is_ipv4_loopback(lower);
}

bool relay_url_allowed(std::string_view url) {
  if (!starts_with_ignoring_case(url, "http://")) return true;
  std::string_view rest = url.substr(7);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view host;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    // The brackets stay on, since is_loopback_url_host knows "[::1]". Cutting at the first ':' as
    // below would split an IPv6 address.
    host = authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  return is_loopback_url_host(host);
}

EnvConfig read_env_config(const EnvLookup& env, const BuiltInIdentities& built_in) {
  EnvConfig config;
  config.twitch_client_id = choose(env, "CORVALITH_TWITCH_CLIENT_ID", built_in.twitch_client_id);
  config.youtube_client_id = choose(env, "CORVALITH_YOUTUBE_CLIENT_ID", built_in.youtube_client_id);
  config.youtube_client_secret = choose(env, "CORVALITH_YOUTUBE_CLIENT_SECRET", built_in.youtube_client_secret);
  std::string relay = choose(env, "CORVALITH_RELAY_URL", built_in.relay_url);
  while (!relay.empty() && relay.back() == '/') relay.pop_back();
  if (!relay_url_allowed(relay)) {
    base::log_warn(kLog, "the relay address is plain http to another computer; it is not used url={}", relay);
    relay.clear();
  }
  config.relay_url = std::move(relay);
  apply_test_platform_base(config, env);
  return config;
}

void apply_test_platform_base(EnvConfig& config, const EnvLookup& env) {
#ifdef NDEBUG
  (void)config;
  (void)env;
#else
  auto base = env("CORVALITH_TEST_PLATFORM_BASE");
  if (base && base->starts_with("https://")) {
    while (base->ends_with('/')) base->pop_back();
    const std::string ws = "wss://" + base->substr(8);
    config.twitch = {*base, *base + "/helix", ws + "/ws", *base};
    config.google = {*base + "/o/oauth2/v2/auth", *base + "/token", *base + "/youtube/v3", *base};
    config.kick_api = *base;
    config.facebook_graph = *base + "/v21.0";
    config.upload_test = *base;
    base::log_warn(kLog, "the platforms are reached at a test address url={}", *base);
  }
  // Read after the platform base, so this address wins for uploads when both are set.
  if (auto upload = env("CORVALITH_TEST_UPLOAD_BASE"); upload && relay_url_allowed(*upload)) {
    config.upload_test = *upload;
  }
  if (auto bundle = env("CORVALITH_TEST_CA_BUNDLE"); bundle && !bundle->empty()) config.ca_bundle = *bundle;
#endif
}

}  // namespace corvalith::engine
