// What the daily local backup hands to the cloud backup: one extra check
// whether a cloud backup is due, started after each daily backup taken. The
// check runs as a task of its own; starting it returns at once.
#pragma once

#include "engine/engine.hpp"

namespace corvalith::engine {

class CloudBackup {
 public:
  virtual ~CloudBackup() = default;
  virtual void start_cloud_backup_task(EngineRef engine) = 0;
};

void start_cloud_backup_task(EngineRef engine);

}  // namespace corvalith::engine
