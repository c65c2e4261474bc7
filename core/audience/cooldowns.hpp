// Three small bounded structures of the audience features: the per-key
// cooldown table of chat commands and voice actions, the table of viewers
// who chatted since the last watch-time payout, and the advice list that the
// health advice appends to. The caller owns each and holds its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/actor.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

struct CooldownEntry {
  std::int64_t last = 0;   // Unix ms of the last accepted use
  std::int64_t until = 0;  // last + the cooldown, saturating
};

inline constexpr std::size_t kCooldownKeys = 20000;

using CooldownTable = std::unordered_map<std::string, CooldownEntry>;

// True when the use is accepted (and the key's cooldown starts); false while
// the key cools down, with the table unchanged.
bool cooldown_try(CooldownTable& table, std::string_view key, std::uint32_t cooldown_s, std::int64_t now);

struct ChatterKey {
  Platform platform = Platform::Twitch;
  std::string user_id;
  bool operator==(const ChatterKey&) const = default;
};

struct ChatterKeyHash {
  std::size_t operator()(const ChatterKey& k) const noexcept {
    return std::hash<std::string>{}(k.user_id) * 31 + static_cast<std::size_t>(k.platform);
  }
};

inline constexpr std::size_t kActiveChatters = 50000;

using ActiveChatters = std::unordered_map<ChatterKey, Actor, ChatterKeyHash>;

// Records a copy of the chatter; viewers without a platform id, anonymous
// ones, the broadcaster and bots do not count. A full table only refreshes
// the viewers it holds.
void note_active_chatter(ActiveChatters& table, const Actor& actor);

struct AdviceItem {
  std::string code;   // "reconnecting", "dropped", "encoder", "render", ...
  std::string level;  // "warn" or "error"
  std::string message;
  std::string hint;
  bool operator==(const AdviceItem&) const = default;
};

using AdviceList = std::vector<AdviceItem>;

void push_advice(AdviceList& list, std::string_view code, std::string_view level, std::string message,
                 std::string_view hint);

}  // namespace corvalith::core
