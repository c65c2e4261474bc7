// Opening the store at start: a staged restore first, then the migration. A
// staged backup that is damaged or made by a newer program is not put in place:
// the current database stays, the choice is dropped, and the reason is logged
// and handed back for the page, so one bad backup can't stop every start.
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
};

// Why the backup `id` can't be restored, or nothing when it can.
std::optional<std::string> staged_backup_problem(const std::filesystem::path& data_folder, const std::string& id);

// Blocking.
store::StoreResult<OpenedStore> open_store(const std::filesystem::path& data_folder);

}  // namespace corvalith::engine
