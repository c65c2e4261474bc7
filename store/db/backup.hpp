// Local database backups in the data folder's "backups" folder: a labelled,
// compacted copy made with VACUUM INTO, with a JSON sidecar holding the
// program's version, and the pruning that keeps 7 daily and 10 other copies.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "store/db/sqlite.hpp"
#include "store/durable/file_ops.hpp"

namespace corvalith::store {

inline constexpr std::string_view kBackupsFolder = "backups";
inline constexpr std::size_t kKeepDailyBackups = 7;
inline constexpr std::size_t kKeepOtherBackups = 10;

// The label as it goes into a file name: its ASCII letters, digits and "-",
// at most 40 of them.
std::string backup_label_text(std::string_view label);

// Copies the database of `c`, which the caller holds alone, into a new
// backup; the path of the new file.
[[nodiscard]] StoreResult<std::filesystem::path> make_backup(Connection& c, const std::filesystem::path& data_folder,
                                               std::string_view label, FileOps& ops = system_file_ops());

// Keeps the newest 7 daily and 10 other backups; removes the rest with
// their sidecars.
[[nodiscard]] StoreStatus prune_backups(const std::filesystem::path& backups_folder);

}  // namespace corvalith::store
