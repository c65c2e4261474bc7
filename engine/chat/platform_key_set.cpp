/*
 * Each operation locks for its whole body but no longer, so an answer from contains can be
 * outdated once the caller acts on it; inserting a pair twice leaves one entry.
 */
#include "engine/chat/platform_key_set.hpp"

namespace corvalith::engine {

void PlatformKeySet::insert(core::Platform platform, std::string_view id) {
  std::lock_guard lock(mutex_);
  keys_.emplace(platform, std::string(id));
}

void PlatformKeySet::erase(core::Platform platform, std::string_view id) {
  std::lock_guard lock(mutex_);
  if (auto it = keys_.find(std::pair{platform, std::string(id)}); it != keys_.end()) keys_.erase(it);
}

bool PlatformKeySet::contains(core::Platform platform, std::string_view id) const {
  std::lock_guard lock(mutex_);
  return keys_.contains(std::pair{platform, std::string(id)});
}

}  // namespace corvalith::engine
