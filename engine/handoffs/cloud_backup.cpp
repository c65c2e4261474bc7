/*
 * Starts the owner's cloud backup check when one is registered, and otherwise leaves only a debug
 * line.
 */
#include "engine/handoffs/cloud_backup.hpp"

#include <utility>

#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

void start_cloud_backup_task(EngineRef engine) {
  if (auto owner = engine->handoffs().get<CloudBackup>()) return owner->start_cloud_backup_task(std::move(engine));
  handoff_skipped("the cloud backup check after the daily backup");
}

}  // namespace corvalith::engine
