// Applying a staged restore at start, before anything opens the database: the
// chosen backup replaces corvalith.db, and the database it replaces is kept
// as a backup labelled "replaced".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/db/sqlite.hpp"
#include "store/durable/file_ops.hpp"

namespace corvalith::store {

inline constexpr std::string_view kRestoringFile = "corvalith.db.restoring";

// The id of the backup restored; none when nothing was staged or the staged
// backup is gone (the stale choice is then dropped).
[[nodiscard]] StoreResult<std::optional<std::string>> restore_on_start(const std::filesystem::path& data_folder,
                                                        FileOps& ops = system_file_ops());

}  // namespace corvalith::store
