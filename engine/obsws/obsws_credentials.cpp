/*
 * Keeps the credentials as one JSON text under a single secret store entry and reads them back.
 * Loading tells two outcomes apart: a keychain failure is returned as an error, while an absent or
 * unparsable entry is a success that holds nothing.
 */
#include "engine/obsws/obsws_credentials.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(ObswsCredentials, "ObswsCredentials", json::field("salt", &ObswsCredentials::salt),
                           json::field("secret", &ObswsCredentials::secret));

store::KeychainResult<std::optional<ObswsCredentials>> load_obsws_credentials(const store::SecretStore& secrets) {
  auto saved = secrets.get(kObswsSecretEntry);
  if (!saved) return std::unexpected(std::move(saved.error()));
  if (!*saved) return std::optional<ObswsCredentials>{};
  auto creds = json::from_text<ObswsCredentials>(**saved);
  // The parse error is dropped, so to the caller a garbled entry looks like none; the next save
  // overwrites it.
  if (!creds) return std::optional<ObswsCredentials>{};
  return std::optional<ObswsCredentials>(std::move(*creds));
}

store::KeychainResult<void> save_obsws_credentials(store::SecretStore& secrets, const ObswsCredentials& creds) {
  return secrets.set(kObswsSecretEntry, json::to_text(creds));
}

}  // namespace corvalith::engine
