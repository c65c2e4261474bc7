/*
 * Feeds read_env_config from in-memory maps, so the results don't depend on the machine's real
 * environment. The cases cover the empty defaults, overrides against built-in values, and a table
 * of relay addresses with what is left of each after trimming and checking.
 */
#include "engine/env_config.hpp"

#include <gtest/gtest.h>

#include <map>

namespace corvalith::engine {
namespace {

// The lambda keeps its own copy of the map, so the lookup stays valid after this function returns.
EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(EnvConfig, BuiltInsShipEmptyAndSignInIsNotConfigured) {
  auto env = read_env_config(env_of({}));
  EXPECT_TRUE(env.twitch_client_id.empty());
  EXPECT_TRUE(env.relay_url.empty());
  EXPECT_FALSE(has_relay(env));
  EXPECT_FALSE(twitch_sign_in_configured(env));
  EXPECT_FALSE(youtube_sign_in_configured(env));
  EXPECT_EQ(env.facebook_graph, "https://graph.facebook.com/v21.0");
}

// Spaces around an id are kept, as overrides aren't trimmed. The relay variable is left unset
// here, so its built-in value comes through.
TEST(EnvConfig, OverridesAreTakenAsGiven) {
  BuiltInIdentities built_in{"builtin-twitch", "builtin-yt", "builtin-secret", "https://relay.example"};
  auto env = read_env_config(env_of({{"CORVALITH_TWITCH_CLIENT_ID", " spaced "},
                                     {"CORVALITH_YOUTUBE_CLIENT_ID", ""},
                                     {"CORVALITH_YOUTUBE_CLIENT_SECRET", "s3"}}),
                             built_in);
  EXPECT_EQ(env.twitch_client_id, " spaced ");
  EXPECT_EQ(env.youtube_client_id, "builtin-yt");  // empty text counts as unset
  EXPECT_EQ(env.youtube_client_secret, "s3");
  EXPECT_EQ(env.relay_url, "https://relay.example");
}

TEST(EnvConfig, RelayAddress) {
  struct Case {
    std::string value;
    std::string want;
  };
  const Case cases[] = {
      {"https://relay.example///", "https://relay.example"},
      {"/", ""},
      {"https://relay.example/v0/", "https://relay.example/v0"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
      {"http://localhost:9", "http://localhost:9"},
      {"http://[::1]:9/x", "http://[::1]:9/x"},
      {"http://relay.example", ""},
      {"HTTP://10.0.0.2:80", ""},
      {"http://127.0.0.1.evil.example", ""},
      {"http://user@127.0.0.1", "http://user@127.0.0.1"},
      {"http://127.0.0.1@evil.example", ""},
  };
  // A built-in relay is set in each case, so an empty result also proves that a refused or
  // slash-only override doesn't fall back to it.
  for (const auto& c : cases) {
    auto env = read_env_config(env_of({{"CORVALITH_RELAY_URL", c.value}}), {"", "", "", "https://built.in"});
    EXPECT_EQ(env.relay_url, c.want) << c.value;
  }
}

}  // namespace
}  // namespace corvalith::engine
