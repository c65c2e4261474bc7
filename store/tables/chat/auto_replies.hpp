// Auto-replies: the chat bot's answers to chat that mentions something, one
// JSON document per rule with the position that orders them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot/replies/autoreply.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

[[nodiscard]] StoreResult<std::vector<core::AutoReply>> list_auto_reply_rules(Database& db);
// A stored rule keeps its place; a new one goes after the last.
[[nodiscard]] StoreStatus upsert_auto_reply(Database& db, const core::AutoReply& rule);
[[nodiscard]] StoreStatus delete_auto_reply(Database& db, std::string_view id);
// `ids` must name every stored rule exactly once; they are renumbered 0, 1, ...
[[nodiscard]] StoreStatus reorder_auto_replies(Database& db, std::span<const std::string> ids);

}  // namespace corvalith::store
