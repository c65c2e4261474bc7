// The Keychain on Linux: the freedesktop Secret Service (GNOME Keyring,
// KWallet) through libsecret. Each entry is one password item whose
// attributes are the service and the account.
#include <libsecret/secret.h>

#include <cstdio>
#include <cstring>

#include "base/text/utf8.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::store {

namespace {

const SecretSchema* entry_schema() {
  static const SecretSchema schema = {
      "org.corvalith.Secret",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
  };
  return &schema;
}

// Takes the error over and gives its text.
std::string take_error_text(GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown failure";
  if (error != nullptr) g_error_free(error);
  return text;
}

struct SetupOutcome {
  bool ok = false;
  std::string failure;  // the platform's text when there is no store
};

// Reaching the Secret Service and opening a session with it proves there is
// a store to talk to; the service object itself is cached by libsecret.
SetupOutcome run_setup() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service == nullptr) return {false, take_error_text(error)};
  g_object_unref(service);
  return {true, {}};
}

const SetupOutcome& setup() {
  static const SetupOutcome outcome = run_setup();  // once per process; others wait for it
  return outcome;
}

KeychainError refused(std::string reason) { return {KeychainError::Kind::Refused, std::move(reason)}; }

const char* collection_alias(KeychainCollection c) {
  return c == KeychainCollection::Session ? SECRET_COLLECTION_SESSION : SECRET_COLLECTION_DEFAULT;
}

}  // namespace

KeychainResult<KeychainEntry> keychain_entry(std::string_view name) {
  // Checked before libsecret hears of it: attributes travel as C strings of
  // UTF-8, so a NUL would cut the name short and other bytes are refused
  // deep inside the library. An empty name would be an entry no feature owns.
  if (name.empty()) return std::unexpected(refused("an entry name can't be empty"));
  if (name.find('\0') != std::string_view::npos) {
    return std::unexpected(refused("an entry name can't hold a NUL character"));
  }
  if (!base::valid_utf8(name)) return std::unexpected(refused("an entry name must be UTF-8 text"));
  const SetupOutcome& outcome = setup();
  if (!outcome.ok) return std::unexpected(KeychainError{KeychainError::Kind::Unavailable, outcome.failure});
  return KeychainEntry{std::string(kSecretService), std::string(name)};
}

KeychainResult<std::optional<std::string>> Keychain::get(std::string_view name) const {
  auto entry = keychain_entry(name);
  if (!entry) return std::unexpected(std::move(entry.error()));
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(entry_schema(), nullptr, &error, "service", entry->service.c_str(),
                                             "account", entry->account.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(refused(take_error_text(error)));
  if (found == nullptr) return std::optional<std::string>{};
  std::string value(found);
  secret_password_free(found);
  if (!base::valid_utf8(value)) return std::unexpected(refused("the stored value is not valid text"));
  return std::optional<std::string>(std::move(value));
}

KeychainResult<void> Keychain::set(std::string_view name, std::string_view value) {
  // A value that isn't UTF-8 text could be stored but never read back.
  if (value.find('\0') != std::string_view::npos) return std::unexpected(refused("a value can't hold a NUL character"));
  if (!base::valid_utf8(value)) return std::unexpected(refused("a value must be UTF-8 text"));
  auto entry = keychain_entry(name);
  if (!entry) return std::unexpected(std::move(entry.error()));
  const std::string label = entry->service + " " + entry->account;
  const std::string text(value);
  GError* error = nullptr;
  const gboolean stored =
      secret_password_store_sync(entry_schema(), collection_alias(collection_), label.c_str(), text.c_str(), nullptr,
                                 &error, "service", entry->service.c_str(), "account", entry->account.c_str(), nullptr);
  if (!stored || error != nullptr) return std::unexpected(refused(take_error_text(error)));
  return {};
}

KeychainResult<void> Keychain::remove(std::string_view name) {
  auto entry = keychain_entry(name);
  if (!entry) return std::unexpected(std::move(entry.error()));
  GError* error = nullptr;
  // FALSE without an error means there was nothing to remove.
  secret_password_clear_sync(entry_schema(), nullptr, &error, "service", entry->service.c_str(), "account",
                             entry->account.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(refused(take_error_text(error)));
  return {};
}

std::shared_ptr<SecretStore> init_secret_store(const std::filesystem::path&) {
  if (setup().ok) return std::make_shared<Keychain>();
  std::fputs("corvalith: no OS keychain; secrets will be kept in memory for this run only\n", stderr);
  return std::make_shared<MemorySecrets>();
}

}  // namespace corvalith::store
