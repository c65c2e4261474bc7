// The yes-or-no questions asked of each chat message and of each message the
// program wants to send: may one more message go out on this platform now,
// may this command run for this viewer now, is this viewer on the ban list,
// is this the giveaway's entry keyword. The rules decide; callers record.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/actor.hpp"
#include "core/chat/ban_list.hpp"
#include "core/bot/commands/chat_bot_records.hpp"
#include "core/bot/commands/chat_commands.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// Two messages a minute on YouTube, six in 30 seconds elsewhere.
struct ChatSendBudget {
  std::map<Platform, std::int64_t> paused_until;
  std::map<Platform, std::deque<std::int64_t>> sent;  // recent sends, oldest first
};

std::uint32_t budget_remaining(const ChatSendBudget& b, Platform p, std::int64_t now_ms);
// Takes a slot and records the send; false while paused or full.
bool budget_take(ChatSendBudget& b, Platform p, std::int64_t now_ms);
void budget_pause(ChatSendBudget& b, Platform p, std::uint64_t seconds, std::int64_t now_ms);

// Reads only; the caller records the use after the command ran.
bool command_allowed(const CommandCooldowns& cooldowns, const Command& command, const Actor& actor, std::int64_t now_ms);

// A name folded for look-alike comparison: compatibility decomposition,
// lower case, hiding characters dropped, look-alike letters mapped.
std::string fold_lookalikes(std::string_view name);

// The first ban entry that covers the actor: on its own platform by user id
// only; on another by a linked account, or by look-alike name when
// `match_names` is on.
const BanEntry* find_ban_entry(std::span<const BanEntry> entries, bool match_names, const Actor& actor);

// The chat text's command word equals the keyword, ASCII case ignored.
bool is_keyword_message(std::string_view keyword, std::string_view text);

}  // namespace corvalith::core
