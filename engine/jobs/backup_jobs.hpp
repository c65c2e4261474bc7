// The local backups the page lists and makes: each a job on the blocking pool.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/backup/backup_list.hpp"

namespace corvalith::engine {

// Newest first; no backups folder is an empty list.
[[nodiscard]] async::Task<EngineResult<std::vector<store::BackupInfo>>> list_backups_job(const Engine& engine);

// A "manual" backup made now, then the whole list. When the listing fails the
// backup stays on disk and the listing's error is answered.
[[nodiscard]] async::Task<EngineResult<std::vector<store::BackupInfo>>> make_manual_backup_job(const Engine& engine);

}  // namespace corvalith::engine
