// Text-to-speech messages waiting for approval, kept across restarts. Each
// item carries its sender and amount so the list shows without its event,
// which may be a test event or pruned chat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/platform.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

struct PendingTts {
  std::string id;
  std::string event_id;
  std::string text;
  std::int64_t created_at = 0;
  std::optional<std::string> platform;
  std::optional<std::string> name;
  std::optional<std::string> amount;
  friend bool operator==(const PendingTts&, const PendingTts&) = default;
};

[[nodiscard]] StoreStatus upsert_tts_pending(Database& db, const PendingTts& item);
[[nodiscard]] StoreResult<std::optional<PendingTts>> get_tts_pending(Database& db, std::string_view id);
// Reads and deletes in one transaction, so an item is handed out once.
[[nodiscard]] StoreResult<std::optional<PendingTts>> take_tts_pending(Database& db, std::string_view id);
// The oldest 500.
[[nodiscard]] StoreResult<std::vector<PendingTts>> list_tts_pending(Database& db);
// Items whose event is a stored chat message.
[[nodiscard]] StoreResult<std::uint64_t> count_pending_chat_tts(Database& db);
[[nodiscard]] StoreResult<std::uint64_t> delete_tts_pending_by_event(Database& db, std::string_view event_id);
// Every waiting item of the user's stored chat messages on that platform.
[[nodiscard]] StoreResult<std::uint64_t> delete_tts_pending_by_user(Database& db, core::Platform platform, std::string_view actor_id);

}  // namespace corvalith::store
