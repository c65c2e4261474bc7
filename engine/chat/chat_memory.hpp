// The engine's short memory of chat: the ids of deleted messages (so a deleted
// message can't be highlighted or shown again), the lines the program itself
// posted lately (so their echoes aren't taken for a viewer's), and what chat
// text-to-speech read lately. Plain records with their rules, kept by the
// ChatMemory service each behind a mutex of its own, never held together.
// None of it is saved. The highlighted message is in
// "engine/chat/chat_highlight.hpp".
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/platform.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kDeletedMessagesKept = 2000;
inline constexpr std::size_t kRecentChatLinesKept = 64;
// A platform's echo of our own line comes back within two minutes.
inline constexpr std::int64_t kOwnEchoWindowMs = 119'999;
inline constexpr std::size_t kTtsRecentKept = 24;
inline constexpr std::int64_t kTtsRecentKeepMs = 120'000;

using MessageKey = std::pair<core::Platform, std::string>;

// The deleted message ids, oldest first in `order`.
struct DeletedMessages {
  std::set<MessageKey> ids;
  std::deque<MessageKey> order;
};

// False when the pair was remembered already; the oldest beyond 2,000 go.
bool remember_deleted_message(DeletedMessages& memory, core::Platform platform, std::string_view id);
[[nodiscard]] bool deleted_message_known(const DeletedMessages& memory, core::Platform platform, std::string_view id);

// A line the program posted to a platform's chat, with white space folded.
struct RecentChatLine {
  std::string text;
  core::Platform platform = core::Platform::Twitch;
  std::int64_t at_ms = 0;
};

// The text an echo is compared in: runs of white space as one space.
[[nodiscard]] std::string chat_echo_text(std::string_view text);

// Appends the line, keeping the newest 64.
void remember_chat_line(std::deque<RecentChatLine>& lines, core::Platform platform, std::string_view text,
                        std::int64_t now_ms);
// Whether `text` is one of the platform's lines of the last 119,999 ms (a line
// stamped after `now_ms` counts too).
[[nodiscard]] bool matches_recent_chat_line(const std::deque<RecentChatLine>& lines, core::Platform platform,
                              std::string_view text, std::int64_t now_ms);

// One chat message chat text-to-speech took for reading, and when.
struct TtsRecentRead {
  std::string item_id;
  core::Platform platform = core::Platform::Twitch;
  std::optional<std::string> user_id;
  std::int64_t at_ms = 0;
};

// What chat text-to-speech keeps between messages; its task owns the rest.
struct TtsState {
  std::deque<TtsRecentRead> recent;       // at most 24, oldest first
  std::deque<std::string> read_history;   // at most 24 texts, oldest first
};

// Drops, from the front, the reads 120,001 ms old or older; stops at the first
// younger one. The caller holds the state's mutex.
void prune_recent_messages(TtsState& state, std::int64_t now_ms);

class ChatMemory {
 public:
  // False when the message was remembered already.
  bool remember_deleted(core::Platform platform, std::string_view id);
  [[nodiscard]] bool is_deleted(core::Platform platform, std::string_view id) const;

  void remember_own_line(core::Platform platform, std::string_view text, std::int64_t now_ms);
  [[nodiscard]] bool matches_own_line(core::Platform platform, std::string_view text, std::int64_t now_ms) const;

  // A copy of what chat text-to-speech read lately, oldest first.
  [[nodiscard]] std::vector<std::string> tts_history() const;
  // `f` changes the text-to-speech memory in place under its mutex; it must not wait.
  template <class F>
  auto update_tts(F&& f) {
    std::lock_guard lock(tts_mutex_);
    return f(tts_);
  }

 private:
  mutable std::mutex deleted_mutex_;
  DeletedMessages deleted_;
  mutable std::mutex lines_mutex_;
  std::deque<RecentChatLine> lines_;
  mutable std::mutex tts_mutex_;
  TtsState tts_;
};

}  // namespace corvalith::engine
