// The secret store: the few values that must never sit in the database or the
// data folder's files (sign-in tokens, passwords, keys, webhook addresses),
// kept under short entry names in the operating system's credential store,
// or, when this computer has none, in memory for this run only.
//
//   std::shared_ptr<SecretStore> secrets = init_secret_store(data_folder);
//   auto token = secrets->get("twitch-tokens");   // nothing when never saved
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvalith::store {

// Every entry belongs to this service; the account is the entry name.
inline constexpr std::string_view kSecretService = "Corvalith";

struct KeychainError {
  enum class Kind : std::uint8_t { Unavailable, Refused };
  Kind kind = Kind::Refused;
  std::string reason;  // the credential store's own text
  friend bool operator==(const KeychainError&, const KeychainError&) = default;
};

// "this computer's keychain isn't available: {}" or "the keychain refused: {}".
std::string to_text(const KeychainError& e);

template <class T>
using KeychainResult = std::expected<T, KeychainError>;

// Shared between threads; every operation may be called from any of them.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::string debug_description() const = 0;
  // The value saved under `name`, or nothing when there is none.
  [[nodiscard]] virtual KeychainResult<std::optional<std::string>> get(std::string_view name) const = 0;
  // Saves `value` under `name`, replacing an earlier one.
  [[nodiscard]] virtual KeychainResult<void> set(std::string_view name, std::string_view value) = 0;
  // Removes the value; a name without one is removed already.
  [[nodiscard]] virtual KeychainResult<void> remove(std::string_view name) = 0;
};

// Values in memory, lost when the process ends.
class MemorySecrets final : public SecretStore {
 public:
  std::string debug_description() const override;
  [[nodiscard]] KeychainResult<std::optional<std::string>> get(std::string_view name) const override;
  [[nodiscard]] KeychainResult<void> set(std::string_view name, std::string_view value) override;
  [[nodiscard]] KeychainResult<void> remove(std::string_view name) override;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> values_;
};

// Where the Secret Service keeps the entries: the user's default keyring, or
// the session collection that lives only as long as the login (tests).
enum class KeychainCollection : std::uint8_t { Default, Session };

// The operating system's credential store; keeps nothing in the process.
class Keychain final : public SecretStore {
 public:
  explicit Keychain(KeychainCollection collection = KeychainCollection::Default) : collection_(collection) {}
  std::string debug_description() const override { return "Keychain"; }
  [[nodiscard]] KeychainResult<std::optional<std::string>> get(std::string_view name) const override;
  [[nodiscard]] KeychainResult<void> set(std::string_view name, std::string_view value) override;
  [[nodiscard]] KeychainResult<void> remove(std::string_view name) override;

 private:
  KeychainCollection collection_;
};

// One platform entry, (service, account), opened for one call.
struct KeychainEntry {
  std::string service;
  std::string account;
};

// Sets up the credential store once per process (later callers wait for the
// first and share its outcome) and opens the entry for `name`.
[[nodiscard]] KeychainResult<KeychainEntry> keychain_entry(std::string_view name);

// The store of this run: the Keychain when the credential store answers,
// else an empty MemorySecrets, announced by one line on standard error.
// Never fails. The data folder is not used by either store.
std::shared_ptr<SecretStore> init_secret_store(const std::filesystem::path& data_folder);

}  // namespace corvalith::store
