// The program's own ban list: one settings document "ban_list" holding every
// ban made through the program, each with the further accounts it covers.
#pragma once

#include "core/chat/ban_list.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

// The records live with the chat rules that match them; the store keeps the
// document.
using core::BanEntry;
using core::BanList;

[[nodiscard]] StoreStatus save_ban_list(Database& db, const BanList& list);
// No document reads as an empty list; one that does not read fails.
[[nodiscard]] StoreResult<BanList> load_ban_list(Database& db);

}  // namespace corvalith::store
