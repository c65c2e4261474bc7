/*
 * Keeps the list of waiting duels and matches typed words with commands. Adding and taking both
 * drop expired duels first, so neither needs a background timer to clean the list. The caller owns
 * the list and supplies the time.
 */
#include "core/bot/commands/duels.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"

namespace corvalith::core {

void prune_duels(PendingDuels& duels, std::int64_t now) {
  // A duel whose expiry equals now is already gone.
  std::erase_if(duels, [&](const PendingDuel& d) { return d.expires_at <= now; });
}

std::string_view to_text(DuelRefusal refusal) noexcept {
  switch (refusal) {
    case DuelRefusal::TooMany: return "Too many duels at once; try again in a minute.";
    case DuelRefusal::ChallengerWaiting: return "You already have a duel waiting.";
    case DuelRefusal::TargetWaiting: return "They already have a duel waiting.";
  }
  return {};
}

std::optional<DuelRefusal> add_duel(PendingDuels& duels, PendingDuel duel, std::int64_t now) {
  prune_duels(duels, now);
  // Checked after pruning, so expired duels do not use up places.
  if (duels.size() >= kMaxPendingDuels) return DuelRefusal::TooMany;
  for (const auto& d : duels) {
    if (d.platform == duel.platform && d.challenger == duel.challenger) return DuelRefusal::ChallengerWaiting;
  }
  // A second loop, so a waiting challenger is reported ahead of a waiting target wherever the two
  // stand in the list. Targets are compared without the platform.
  for (const auto& d : duels) {
    if (base::eq_ignore_ascii_case(d.target, duel.target)) return DuelRefusal::TargetWaiting;
  }
  duels.push_back(std::move(duel));
  return std::nullopt;
}

std::optional<PendingDuel> take_duel(PendingDuels& duels, std::string_view platform, std::string_view name,
                                     std::int64_t now) {
  prune_duels(duels, now);
  // New duels go to the back, so the first match is the oldest.
  auto it = std::find_if(duels.begin(), duels.end(), [&](const PendingDuel& d) {
    return d.platform == platform && base::eq_ignore_ascii_case(d.target, name);
  });
  if (it == duels.end()) return std::nullopt;
  // Moved out before erase, which invalidates the iterator.
  PendingDuel out = std::move(*it);
  duels.erase(it);
  return out;
}

bool matches_name_or_alias(const Command& command, std::string_view word) {
  if (base::eq_ignore_ascii_case(command.name, word)) return true;
  return std::any_of(command.aliases.begin(), command.aliases.end(),
                     [&](const std::string& a) { return base::eq_ignore_ascii_case(a, word); });
}

}  // namespace corvalith::core
