// The daily local database backup: once an hour it looks at the newest backup
// in the data folder's backups folder, of any kind, and when there is none or
// it is a day old or more, takes a backup of the kind "daily" on the writer.
// The backups folder keeps its own count (7 daily, 10 others). Each backup
// taken starts one extra cloud backup check.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::seconds kDailyBackupSleep{3'600};
inline constexpr std::int64_t kDailyBackupAgeMs = 86'400'000;

// A backup dated after `now` (the clock was set back) counts as fresh.
[[nodiscard]] bool daily_backup_due(std::optional<std::int64_t> newest, std::int64_t now);

enum class DailyBackupPass { taken, fresh, failed };

// One pass at the time `now`: info "took the daily backup", or warn "couldn't
// take the daily backup; trying again in an hour" with err=.
[[nodiscard]] async::Task<DailyBackupPass> daily_backup_pass(EngineRef engine, std::int64_t now);

// One pass at once, then one an hour; never returns.
[[nodiscard]] async::Task<void> run_daily_backup(EngineRef engine);

}  // namespace corvalith::engine
