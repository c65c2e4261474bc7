// The environment configuration: who the engine talks to outside this computer.
// The platform client ids, the client secret and the relay's base address are
// settings that ship empty (this program has no registered applications or relay
// of its own) and are overridden by their environment variables; the platforms'
// public API addresses are built in. Read once at start, kept for the run; tests
// build one that points at local fakes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::engine {

struct TwitchAddresses {
  std::string oauth = "https://id.twitch.tv";  // the token endpoint is "/oauth2/token" under it
  std::string helix = "https://api.twitch.tv/helix";
  std::string eventsub = "wss://eventsub.wss.twitch.tv/ws";
  std::string ingest = "https://ingest.twitch.tv";
};

struct GoogleAddresses {
  std::string oauth_authorize = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string oauth_token = "https://oauth2.googleapis.com/token";
  std::string youtube = "https://www.googleapis.com/youtube/v3";
  std::string live_chat = "https://youtube.googleapis.com";
};

struct EnvConfig {
  std::string twitch_client_id;
  std::string youtube_client_id;
  std::string youtube_client_secret;
  std::string relay_url;  // no trailing "/"; empty: no relay
  TwitchAddresses twitch;
  GoogleAddresses google;
  std::string kick_api = "https://api.kick.com";
  std::string facebook_graph = "https://graph.facebook.com/v21.0";
  // The upload speed test takes a POST of random bytes at "/__up" under it.
  std::string upload_test = "https://speed.cloudflare.com";
  // A PEM file of the authorities the platform clients trust instead of the
  // system's; empty in every real run.
  std::string ca_bundle;
};


// The values that ship with the program; empty until it has registered
// applications and a relay of its own.
struct BuiltInIdentities {
  std::string twitch_client_id;
  std::string youtube_client_id;
  std::string youtube_client_secret;
  std::string relay_url;
};

// Reads a variable: none when unset or not valid text.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
[[nodiscard]] std::optional<std::string> process_env(std::string_view name);

// Tests only, and only in builds with assertions (release builds ignore it):
// CORVALITH_TEST_PLATFORM_BASE ("https://127.0.0.1:PORT") puts every platform
// address on that one local fake, keeping each address's path, and
// CORVALITH_TEST_CA_BUNDLE names the fake's authority; CORVALITH_TEST_UPLOAD_BASE
// (https, or http to this computer) is the upload speed test's address.
void apply_test_platform_base(EnvConfig& config, const EnvLookup& env);

// Each of CORVALITH_TWITCH_CLIENT_ID, CORVALITH_YOUTUBE_CLIENT_ID,
// CORVALITH_YOUTUBE_CLIENT_SECRET and CORVALITH_RELAY_URL replaces its built-in
// value when set to non-empty text, unchanged. The relay address then loses every
// trailing "/"; a plain http:// address is kept only for a loopback host, any
// other is dropped with a warning so nothing travels in the clear.
[[nodiscard]] EnvConfig read_env_config(const EnvLookup& env = process_env, const BuiltInIdentities& built_in = {});

// "localhost", 127.0.0.0/8 or ::1.
[[nodiscard]] bool is_loopback_url_host(std::string_view host);

// Whether a relay address may be used: https, or http to a loopback host.
[[nodiscard]] bool relay_url_allowed(std::string_view url);

[[nodiscard]] inline bool has_relay(const EnvConfig& env) { return !env.relay_url.empty(); }
[[nodiscard]] inline bool twitch_sign_in_configured(const EnvConfig& env) { return !env.twitch_client_id.empty(); }
[[nodiscard]] inline bool youtube_sign_in_configured(const EnvConfig& env) {
  return !env.youtube_client_id.empty() && !env.youtube_client_secret.empty();
}

}  // namespace corvalith::engine
