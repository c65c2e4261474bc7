/*
 * Keeps short, bounded memories of chat. The free functions hold the rules and work on records
 * passed in, without locking. The ChatMemory methods take the mutex of the one memory they need
 * and then call them, so a new caller of a free function has to bring its own lock.
 */
#include "engine/chat/chat_memory.hpp"

#include <limits>

#include "base/saturating.hpp"
#include "core/bot/replies/autoreply_rules.hpp"

namespace corvalith::engine {

namespace {

}  // namespace

// The set answers lookups and the queue remembers age, so both must hold the same keys. A
// duplicate returns before the queue is touched; it would otherwise be queued twice, and dropping
// the first copy would forget an id still queued. A repeat doesn't renew an id's age.
bool remember_deleted_message(DeletedMessages& memory, core::Platform platform, std::string_view id) {
  MessageKey key{platform, std::string(id)};
  if (!memory.ids.insert(key).second) return false;
  memory.order.push_back(std::move(key));
  while (memory.order.size() > kDeletedMessagesKept) {
    // Erased from the set first, while the front of the queue still holds the key.
    memory.ids.erase(memory.order.front());
    memory.order.pop_front();
  }
  return true;
}

bool deleted_message_known(const DeletedMessages& memory, core::Platform platform, std::string_view id) {
  return memory.ids.contains(MessageKey{platform, std::string(id)});
}

std::string chat_echo_text(std::string_view text) { return core::normalize_whitespace(text, true); }

void remember_chat_line(std::deque<RecentChatLine>& lines, core::Platform platform, std::string_view text,
                        std::int64_t now_ms) {
  lines.push_back(RecentChatLine{chat_echo_text(text), platform, now_ms});
  while (lines.size() > kRecentChatLinesKept) lines.pop_front();
}

bool matches_recent_chat_line(const std::deque<RecentChatLine>& lines, core::Platform platform,
                              std::string_view text, std::int64_t now_ms) {
  // Folded the same way as the stored lines, so plain equality is enough: "hi   there" matches "hi
  // there".
  const std::string wanted = chat_echo_text(text);
  for (const auto& line : lines) {
    if (line.platform != platform || line.text != wanted) continue;
    // An expired line is passed over, not removed, and the search goes on because a newer copy of
    // the same text may follow.
    if (base::sub_saturating(now_ms, line.at_ms) <= kOwnEchoWindowMs) return true;
  }
  return false;
}

void prune_recent_messages(TtsState& state, std::int64_t now_ms) {
  while (!state.recent.empty() && base::sub_saturating(now_ms, state.recent.front().at_ms) > kTtsRecentKeepMs) {
    state.recent.pop_front();
  }
}

bool ChatMemory::remember_deleted(core::Platform platform, std::string_view id) {
  std::lock_guard lock(deleted_mutex_);
  return remember_deleted_message(deleted_, platform, id);
}

bool ChatMemory::is_deleted(core::Platform platform, std::string_view id) const {
  std::lock_guard lock(deleted_mutex_);
  return deleted_message_known(deleted_, platform, id);
}

void ChatMemory::remember_own_line(core::Platform platform, std::string_view text, std::int64_t now_ms) {
  std::lock_guard lock(lines_mutex_);
  remember_chat_line(lines_, platform, text, now_ms);
}

bool ChatMemory::matches_own_line(core::Platform platform, std::string_view text, std::int64_t now_ms) const {
  std::lock_guard lock(lines_mutex_);
  return matches_recent_chat_line(lines_, platform, text, now_ms);
}

std::vector<std::string> ChatMemory::tts_history() const {
  std::lock_guard lock(tts_mutex_);
  return {tts_.read_history.begin(), tts_.read_history.end()};
}

}  // namespace corvalith::engine
