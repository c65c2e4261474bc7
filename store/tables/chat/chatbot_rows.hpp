// The chat bot's custom commands and recurring timers, one row each holding
// the whole record as JSON, checked before they are written.
#pragma once

#include <string_view>
#include <vector>

#include "core/bot/commands/chat_bot_records.hpp"
#include "store/db/database.hpp"
#include "store/tables/readable_rows.hpp"

namespace corvalith::store {

[[nodiscard]] StoreResult<std::vector<core::Timer>> list_timers(Database& db);
[[nodiscard]] StoreResult<std::vector<core::Command>> list_commands(Database& db);
// The same for the start: a row that can't be read is set aside and listed.
[[nodiscard]] StoreResult<ReadableRows<core::Timer>> list_readable_timers(Database& db);
[[nodiscard]] StoreResult<ReadableRows<core::Command>> list_readable_commands(Database& db);
[[nodiscard]] StoreStatus upsert_timer(Database& db, const core::Timer& timer);
// Checked against the commands stored before it, read on a reader first.
[[nodiscard]] StoreStatus upsert_command(Database& db, const core::Command& command);
[[nodiscard]] StoreStatus delete_timer(Database& db, std::string_view id);
[[nodiscard]] StoreStatus delete_command(Database& db, std::string_view id);

}  // namespace corvalith::store
