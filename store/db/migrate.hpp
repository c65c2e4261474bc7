// Opening the store at engine start: open the writer, refuse a file made by a
// newer program, back the file up before changing its schema, run the
// migration scripts one transaction each, then open the readers. And the
// write-ahead log checkpoint that is the last store operation at shutdown.
#pragma once

#include <filesystem>

#include "store/db/database.hpp"

namespace corvalith::store {

[[nodiscard]] StoreResult<Database> migrate_database(const std::filesystem::path& data_folder);

// Copies the log into the database file and truncates it.
[[nodiscard]] StoreStatus checkpoint_wal(Database& db);

// Reads "PRAGMA user_version".
[[nodiscard]] StoreResult<std::int64_t> schema_version(Connection& c);

}  // namespace corvalith::store
