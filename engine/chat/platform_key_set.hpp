// A set of (platform, id) pairs behind a mutex of its own, held only for one
// look-up, insert or removal. The engine keeps two: the chat messages held
// back by moderation, and the chatters whose held speech couldn't be cleared
// after moderation (their held items can't be approved until a later cleanup
// succeeds). Memory only; empty at every start.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/platform.hpp"

namespace corvalith::engine {

class PlatformKeySet {
 public:
  void insert(core::Platform platform, std::string_view id);
  // A missing pair is no error.
  void erase(core::Platform platform, std::string_view id);
  [[nodiscard]] bool contains(core::Platform platform, std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::pair<core::Platform, std::string>, std::less<>> keys_;
};

// The error message of approving a blocked chatter's held speech.
inline constexpr std::string_view kSpeechCleanupRetrying = "Pending TTS cleanup is still retrying after moderation.";

}  // namespace corvalith::engine
