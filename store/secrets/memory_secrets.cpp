/*
 * Keeps secrets in a map for the life of the object and words keychain errors for people. Each
 * MemorySecrets method holds the mutex for its whole body, and get returns a copy, so nothing
 * refers into the map once the lock is gone.
 */
#include "store/secrets/secret_store.hpp"

#include <fmt/format.h>

namespace corvalith::store {

std::string to_text(const KeychainError& e) {
  switch (e.kind) {
    case KeychainError::Kind::Unavailable: return "this computer's keychain isn't available: " + e.reason;
    case KeychainError::Kind::Refused: return "the keychain refused: " + e.reason;
  }
  // Reached only if kind holds a value outside the enumerators.
  return e.reason;
}

std::string MemorySecrets::debug_description() const {
  std::lock_guard lock(mutex_);
  // Gives the count alone, so names and values stay out of debug text.
  return fmt::format("MemorySecrets({} entries)", values_.size());
}

KeychainResult<std::optional<std::string>> MemorySecrets::get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(std::string(name));
  if (it == values_.end()) return std::optional<std::string>{};
  return std::optional<std::string>(it->second);
}

KeychainResult<void> MemorySecrets::set(std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::string(name), std::string(value));
  return {};
}

KeychainResult<void> MemorySecrets::remove(std::string_view name) {
  std::lock_guard lock(mutex_);
  // Removing a name that isn't there also succeeds.
  values_.erase(std::string(name));
  return {};
}

}  // namespace corvalith::store
