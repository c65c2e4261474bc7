// The engine's cooldowns: one map of keys ("voice:clip", "voice:Brb", …) to the
// time each last passed, shared by every feature that holds an action back for
// a while after it ran.
//
//   if (!engine_cooldown_passes(engine, "voice:clip", 20)) co_return;
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/locked_value.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::size_t kCooldownKeysPruned = 20'000;

struct CooldownEntry {
  std::int64_t passed_ms = 0;
  std::int64_t expires_ms = 0;
};

class Cooldowns {
 public:
  // False, changing nothing, while the key passed less than `seconds` ago;
  // otherwise records `now_ms` for it and gives true.
  [[nodiscard]] bool pass(std::string_view key, std::uint32_t seconds, std::int64_t now_ms);

 private:
  LockedValue<std::map<std::string, CooldownEntry, std::less<>>> entries_;
};

// `pass` on the engine's map at the engine clock's now.
[[nodiscard]] bool engine_cooldown_passes(const Engine& engine, std::string_view key, std::uint32_t seconds);

}  // namespace corvalith::engine
