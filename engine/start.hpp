// Engine start-up: opens and migrates the store (a staged restore first), loads
// the settings, builds the Engine, restores the state each feature saved and
// spawns the engine's long-running tasks. Only the store can stop the start;
// every later restore that fails is logged and the feature starts from its
// default. Run once, on the asynchronous runtime.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/studio/studio_settings_load.hpp"

namespace corvalith::engine {

async::Task<EngineResult<EngineRef>> engine_start(EnvConfig env, std::filesystem::path data_folder,
                                                  std::shared_ptr<store::SecretStore> secrets);

// The notices that tell the page what the start had to work around.
std::vector<Notice> start_report_notices(const StartReport& report);

// Puts each loaded Studio tool document in place under its own lock; a document
// that failed keeps the engine's value and is logged with its name.
void apply_studio_settings(Engine& engine, LoadedStudioSettings loaded);

// The Safe Mode decision of this run, kept in the engine's marker record.
void start_running_marker(Engine& engine, const std::filesystem::path& folder, bool safe_mode_switch);
SafeModeState safe_mode_snapshot(const Engine& engine);

}  // namespace corvalith::engine
