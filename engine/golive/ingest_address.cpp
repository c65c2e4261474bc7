/*
 * Pairs the address held in the go-live state with a stream key from the secret store, which is
 * filled on first use. The vertical form builds on the main one, which loads or creates the key,
 * so an error from any step comes back through the callers.
 */
#include "engine/golive/ingest_address.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/action_error.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_state.hpp"
#include "golive/crypto/crypto.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

// The keychain's own sentence: the user can act on it, it is no fault of the program.
EngineError keychain_error(const store::KeychainError& e) { return EngineError::unavailable(store::to_text(e)); }

}  // namespace

EngineResult<std::string> load_or_create_ingest_key(const Engine& engine) {
  auto stored = engine.secrets().get(kIngestKeyEntry);
  if (!stored) return std::unexpected(keychain_error(stored.error()));
  // The outer result says the keychain answered, the inner optional whether an entry exists. Only
  // an empty optional leads on to a new key; a failed read has returned above, so it can't replace
  // a stored one.
  if (*stored) return std::move(**stored);
  std::array<std::uint8_t, 18> bytes{};
  if (!golive::random_bytes(bytes)) {
    return std::unexpected(EngineError{EngineError::Record{
        error_record_from_texts("internal", "unexpected situation", std::nullopt)}});
  }
  std::string key = "qx_";
  // Zero-padded to two digits a byte, so 18 bytes give 36 digits: 10 becomes "0a".
  for (auto b : bytes) key += fmt::format("{:02x}", b);
  // Saved before it is returned: a key that couldn't be kept isn't handed out, as the next call
  // would make another.
  if (auto saved = engine.secrets().set(kIngestKeyEntry, key); !saved) {
    return std::unexpected(keychain_error(saved.error()));
  }
  return key;
}

EngineResult<IngestUrl> local_ingest_address(const Engine& engine) {
  auto address = engine.golive().ingest_address.get();
  // Checked before the key, so that no key is made while there is no address.
  if (!address) {
    return std::unexpected(EngineError::action(
        action_error_unprocessable("golive_off", std::string(kGoliveOff), std::string(kGoliveOffHint))));
  }
  auto key = load_or_create_ingest_key(engine);
  if (!key) return std::unexpected(std::move(key.error()));
  return IngestUrl{std::move(*address), std::move(*key)};
}

EngineResult<IngestUrl> local_vertical_ingest_address(const Engine& engine) {
  auto url = local_ingest_address(engine);
  if (url) url->key += "v";
  return url;
}

}  // namespace corvalith::engine
