// Opening the store at start: a staged restore first, then the migration. A
// staged backup that is damaged or made by a newer program is not put in place:
// the current database stays, the choice is dropped, and the reason is logged
// and handed back for the page, so one bad backup can't stop every start. A
// database file of zero bytes becomes an empty store, as SQLite reads it;
// when backups exist, the newest is named for the page. Temporaries that
// crashed writes left are cleared first.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/db/database.hpp"

namespace corvalith::engine {

struct OpenedStore {
  std::shared_ptr<store::Database> db;
  std::optional<std::string> restored_backup;
  std::optional<std::string> restore_refused;
  std::optional<std::string> empty_database_backup;  // the newest backup, when the file was empty
};

// Why the backup `id` can't be restored, or nothing when it can.
std::optional<std::string> staged_backup_problem(const std::filesystem::path& data_folder, const std::string& id);

// Blocking.
store::StoreResult<OpenedStore> open_store(const std::filesystem::path& data_folder);

}  // namespace corvalith::engine
