// The obs-websocket server's password salt and secret (a password equivalent):
// kept in the secret store under their own entry, never in the "obsws" settings
// row, which packs and backups carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kObswsSecretEntry = "obsws-secret";

struct ObswsCredentials {
  std::string salt;
  std::string secret;
  bool operator==(const ObswsCredentials&) const = default;
};
CORVALITH_JSON_RECORD(ObswsCredentials);

// Nothing when none was saved or the saved entry can't be read as credentials;
// otherwise the keychain's own failure.
[[nodiscard]] store::KeychainResult<std::optional<ObswsCredentials>> load_obsws_credentials(
    const store::SecretStore& secrets);
[[nodiscard]] store::KeychainResult<void> save_obsws_credentials(store::SecretStore& secrets,
                                                                 const ObswsCredentials& creds);

}  // namespace corvalith::engine
