/*
 * Sets up the hub with its change counter at 0, and moves the server's credentials in and out of
 * the secret store as JSON text under one entry. Salt and secret travel together because the
 * secret is a hash over that salt, and one without the other is of no use.
 */
#include "engine/obsws_hub.hpp"

namespace corvalith::engine {

// The hub keeps no receiver of its own: the server's supervisor subscribes.
ObswsHub::ObswsHub() : changed(async::watch<std::uint64_t>(0).first) {}

}  // namespace corvalith::engine

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(ObswsCredentials, "ObswsCredentials", json::field("salt", &ObswsCredentials::salt),
                           json::field("secret", &ObswsCredentials::secret));

std::expected<std::optional<ObswsCredentials>, std::string> load_obsws_credentials(const store::SecretStore& secrets) {
  // The result has two layers: the outer one tells whether the store could be read, the inner one
  // whether it holds an entry.
  auto saved = secrets.get(kObswsSecretEntry);
  if (!saved) return std::unexpected(store::to_text(saved.error()));
  if (!*saved) return std::optional<ObswsCredentials>{};
  auto creds = json::from_text<ObswsCredentials>(**saved);
  // Text that doesn't parse gives the same empty result as a missing entry, so a caller can't tell
  // the two apart.
  if (!creds) return std::optional<ObswsCredentials>{};
  return std::optional<ObswsCredentials>(std::move(*creds));
}

std::expected<void, std::string> save_obsws_credentials(store::SecretStore& secrets, const ObswsCredentials& creds) {
  auto done = secrets.set(kObswsSecretEntry, json::to_text(creds));
  if (!done) return std::unexpected(store::to_text(done.error()));
  return {};
}

}  // namespace corvalith::engine
