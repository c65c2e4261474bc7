// Applying a staged restore at start, before anything opens the database: the
// chosen backup replaces corvalith.db, and the database it replaces is kept
// as a backup labelled "replaced".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "store/db/sqlite.hpp"
#include "store/durable/file_ops.hpp"

namespace corvalith::store {

inline constexpr std::string_view kRestoringFile = "corvalith.db.restoring";

// Far more than any backup id takes.
inline constexpr std::uintmax_t kMaxRestoreMarkerBytes = 1024;

// The id the "restore-on-start" marker names, trimmed; none when there is no
// marker or it can't be read now. A marker that can't name a backup (not a
// regular file, over 1 KiB, not UTF-8 text) is removed with a warning, so
// that it doesn't stay in the folder for ever.
std::optional<std::string> read_restore_marker(const std::filesystem::path& data_folder,
                                               FileOps& ops = system_file_ops());

// The id of the backup restored; none when nothing was staged or the staged
// backup is gone (the stale choice is then dropped).
[[nodiscard]] StoreResult<std::optional<std::string>> restore_on_start(const std::filesystem::path& data_folder,
                                                        FileOps& ops = system_file_ops());

}  // namespace corvalith::store
