// Engine shut-down, the engine's last step before the process ends: the event
// queue stops taking events (waiting senders are refused at once), the live and
// overlay buses end and the engine's own tasks are stopped (so the engine is
// freed once its holders let go), an automatic configuration never kept is put
// back (in the Studio and its settings file), the alert queue's last change and the queued
// saves get a bounded wait, and the database's write-ahead journal is
// checkpointed and truncated so the file is complete on disk. Blocks its
// caller; never fails: every problem is logged and the next step runs.
#pragma once

#include <chrono>

#include "engine/engine.hpp"

namespace corvalith::engine {

struct ShutdownLimits {
  std::chrono::milliseconds tasks{1000};
  std::chrono::milliseconds saves{6000};
};

void engine_shutdown(Engine& engine, ShutdownLimits limits = {});

}  // namespace corvalith::engine
