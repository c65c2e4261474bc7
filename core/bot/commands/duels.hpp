// Chat duels waiting to be taken, with their limits and refusals, and the
// test whether a typed command word names a command or one of its aliases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot/commands/chat_bot_records.hpp"

namespace corvalith::core {

struct PendingDuel {
  std::string platform;         // "twitch", "youtube", ...
  std::string challenger;       // compared exactly
  std::string challenger_name;  // for the chat answers only
  std::string target;           // lower case; compared ignoring ASCII case
  std::int64_t stake = 0;
  std::int64_t expires_at = 0;  // Unix ms
};

inline constexpr std::size_t kMaxPendingDuels = 200;

// Oldest first.
using PendingDuels = std::vector<PendingDuel>;

void prune_duels(PendingDuels& duels, std::int64_t now);

// Why a challenge can't wait; its text is the reply for chat.
enum class DuelRefusal : std::uint8_t {
  TooMany,            // "Too many duels at once; try again in a minute."
  ChallengerWaiting,  // "You already have a duel waiting."
  TargetWaiting,      // "They already have a duel waiting."
};
[[nodiscard]] std::string_view to_text(DuelRefusal refusal) noexcept;

// Nothing when the challenge waits, else the refusal.
[[nodiscard]] std::optional<DuelRefusal> add_duel(PendingDuels& duels, PendingDuel duel, std::int64_t now);

// The oldest challenge aimed at the viewer on that platform, taken out.
std::optional<PendingDuel> take_duel(PendingDuels& duels, std::string_view platform, std::string_view name,
                                     std::int64_t now);

// The name or an alias, ignoring ASCII case.
bool matches_name_or_alias(const Command& command, std::string_view word);

}  // namespace corvalith::core
