// Opening the store at start: a staged restore first, then the migration. A
// staged backup that is damaged or made by a newer program is not put in place:
// the current database stays, the choice is dropped, and the reason is logged
// and handed back for the page, so one bad backup can't stop every start. A
// database file of zero bytes becomes an empty store, as SQLite reads it;
// when backups exist, the newest is named for the page. Temporaries that
// unfinished writes left are cleared first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "store/db/database.hpp"

namespace corvalith::engine {

struct OpenedStore {
  std::shared_ptr<store::Database> db;
  std::optional<std::string> restored_backup;
  std::optional<std::string> restore_refused;
  std::optional<std::string> empty_database_backup;  // the newest backup, when the file was empty
};

// Why a staged backup can't be restored.
namespace backup_problem {
struct Unreadable {  // the copy to check couldn't be made
  std::string reason;
};
struct Damaged {
  std::string detail;
};
struct Newer {
  std::int64_t version = 0;
  std::int64_t ours = 0;
};
}  // namespace backup_problem

using StagedBackupProblem = std::variant<backup_problem::Unreadable, backup_problem::Damaged, backup_problem::Newer>;

// "the backup couldn't be read: <reason>", "the backup is damaged: <detail>",
// "the backup is from a newer Corvalith (version N; this app has M)".
[[nodiscard]] std::string to_text(const StagedBackupProblem& p);

// Why the backup `id` can't be restored, or nothing when it can.
[[nodiscard]] std::optional<StagedBackupProblem> staged_backup_problem(const std::filesystem::path& data_folder,
                                                                     const std::string& id);

// Blocking.
[[nodiscard]] store::StoreResult<OpenedStore> open_store(const std::filesystem::path& data_folder);

}  // namespace corvalith::engine
