// The local backups as the user sees them: the list of the backups folder
// with each backup's time, reason and program version, the newest backup's
// time, and the choice of a backup to restore at the next start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "store/db/sqlite.hpp"

namespace corvalith::store {

inline constexpr std::string_view kRestoreMarkerFile = "restore-on-start";

struct BackupInfo {
  std::string id;  // the file name without ".db"
  std::int64_t created_at = 0;
  std::string reason;  // one of the words of backup_reason
  std::optional<std::string> version;
  std::uint64_t bytes = 0;
  friend bool operator==(const BackupInfo&, const BackupInfo&) = default;
};
// The backups answer: "id", "bytes", "created_at", "reason", "version" (null
// when none was recorded), every member always written.
CORVALITH_JSON_RECORD(BackupInfo);

// "daily", "manual", "migration", "restore", "update", "import" or "other".
std::string_view backup_reason(std::string_view label);

// Newest first. No backups folder is an empty list.
[[nodiscard]] StoreResult<std::vector<BackupInfo>> list_backups(const std::filesystem::path& data_folder);

// The newest backup's created_at, of any reason.
[[nodiscard]] StoreResult<std::optional<std::int64_t>> newest_backup_time(const std::filesystem::path& data_folder);

// Chooses the backup restored at the next start; the database is not touched.
[[nodiscard]] StoreStatus stage_restore(const std::filesystem::path& data_folder, std::string_view id);

}  // namespace corvalith::store
