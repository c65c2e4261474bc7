/*
 * Keeps two keyed tables within fixed bounds and appends to an advice list. A full cooldown table
 * gives up old entries to admit a new key, while a full chatter table turns newcomers away. Times
 * come from the caller, and the tables change only through the reference passed in.
 */
#include "core/audience/cooldowns.hpp"

#include <algorithm>
#include <limits>

#include "base/saturating.hpp"
#include "core/chat/chat_send.hpp"

namespace corvalith::core {
namespace {

// Trimmed back below the bound in at most three passes: expired keys, the
// older half by last use, then single keys.
void make_room(CooldownTable& table, std::int64_t now) {
  std::erase_if(table, [&](const auto& e) { return e.second.until <= now; });
  if (table.size() >= kCooldownKeys) {
    std::vector<std::int64_t> lasts;
    lasts.reserve(table.size());
    for (const auto& [key, e] : table) lasts.push_back(e.last);
    auto mid = lasts.begin() + static_cast<std::ptrdiff_t>(lasts.size() / 2);
    std::nth_element(lasts.begin(), mid, lasts.end());
    std::int64_t median = *mid;
    // Ties with the median go too, so if all entries share one last use the whole table is
    // emptied.
    std::erase_if(table, [&](const auto& e) { return e.second.last <= median; });
  }
  while (table.size() >= kCooldownKeys) table.erase(table.begin());
}

}  // namespace

bool cooldown_try(CooldownTable& table, std::string_view key, std::uint32_t cooldown_s, std::int64_t now) {
  const std::int64_t window = std::int64_t{cooldown_s} * 1000;
  std::string k(key);
  if (auto it = table.find(k); it != table.end()) {
    // The wider type keeps the subtraction from overflowing. If the clock went back, elapsed is
    // negative and the use is refused, even with a cooldown of 0.
    __int128 elapsed = static_cast<__int128>(now) - it->second.last;
    if (elapsed < window) return false;
  }
  // Room is made before the insertion, so the table never grows past kCooldownKeys here.
  if (table.size() >= kCooldownKeys) make_room(table, now);
  table[std::move(k)] = {now, base::add_saturating(now, window)};
  return true;
}

void note_active_chatter(ActiveChatters& table, const Actor& actor) {
  if (!actor.id) return;
  if (actor.anonymous || has_role(actor, role::BROADCASTER) || has_role(actor, role::BOT)) return;
  const std::string& shown = !actor.display_name.empty() ? actor.display_name : actor.login.value_or("");
  // The login is tested as well, since a bot's display name may differ from it.
  if (is_known_bot_name(shown) || (actor.login && is_known_bot_name(*actor.login))) return;
  ChatterKey key{actor.platform, *actor.id};
  if (table.size() >= kActiveChatters) {
    if (auto it = table.find(key); it != table.end()) it->second = actor;
    return;
  }
  table.insert_or_assign(std::move(key), actor);
}

void push_advice(AdviceList& list, std::string_view code, std::string_view level, std::string message,
                 std::string_view hint) {
  list.push_back({std::string(code), std::string(level), std::move(message), std::string(hint)});
}

}  // namespace corvalith::core
