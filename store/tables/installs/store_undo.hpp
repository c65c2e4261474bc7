// Undo entries of Store actions: one per install, update or uninstall,
// written in the same transaction as the install record's change, so an
// action and the way back from it are stored together. The newest 20 are
// kept, newest meaning the entry inserted last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "store/db/database.hpp"
#include "store/tables/installs/store_installs.hpp"
#include "store/tables/installs/store_undo_snapshot.hpp"

namespace corvalith::store {

inline constexpr std::int64_t kStoreUndoKeep = 20;

struct StoreUndoSummary {
  std::string token;
  std::string action;  // "install", "update" or "uninstall"
  std::string item_id;
  std::string item_title;
  std::int64_t created_at = 0;
  bool operator==(const StoreUndoSummary&) const = default;
};
CORVALITH_JSON_RECORD(StoreUndoSummary);

struct StoreUndoEntry {
  std::string token;  // made by the caller, unique per entry
  std::string action;
  std::string item_id;
  std::string item_title;
  StoreUndoSnapshot snapshot;
  std::int64_t created_at = 0;  // 0: the time of the save
  bool operator==(const StoreUndoEntry&) const = default;
};

struct RecordedInstall {
  StoreInstallRecord record;  // as stored
  StoreUndoSummary undo;
};

// The install or update with its undo entry. The record is read back after
// the commit; a failing read-back is the result although both were written.
[[nodiscard]] StoreResult<RecordedInstall> record_store_install(Database& db, const StoreInstallRecord& record,
                                                  const StoreUndoEntry& entry);
// Removes the item's install record and saves the undo entry; an item that
// is not installed saves nothing.
[[nodiscard]] StoreResult<StoreUndoSummary> record_store_uninstall(Database& db, std::string_view item_id,
                                                     const StoreUndoEntry& entry);

// Inside the caller's transaction, `created_at` already set. A token saved
// again keeps its place in the order.
[[nodiscard]] StoreStatus save_store_undo(Connection& c, const StoreUndoEntry& entry);

[[nodiscard]] StoreResult<std::optional<StoreUndoSummary>> get_latest_store_undo_summary(Database& db);
// By token, or the newest entry without one. Reading leaves it stored.
[[nodiscard]] StoreResult<StoreUndoEntry> get_store_undo(Database& db, std::optional<std::string_view> token);
// An unknown token is no error.
[[nodiscard]] StoreStatus delete_store_undo(Database& db, std::string_view token);

}  // namespace corvalith::store
