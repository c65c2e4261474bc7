// Engine start-up: opens and migrates the store (a staged restore first), loads
// the settings, builds the Engine, restores the state each feature saved and
// spawns the engine's long-running tasks. Only the store can stop the start;
// every later restore that fails is logged and the feature starts from its
// default. Run once, on the asynchronous runtime.
#pragma once

#include <filesystem>
#include <memory>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/env_config.hpp"

namespace corvalith::engine {

class Clock;

// `clock`: the system's when none (tests hand in a manual one).
[[nodiscard]] async::Task<EngineResult<EngineRef>> engine_start(EnvConfig env, std::filesystem::path data_folder,
                                                                std::shared_ptr<store::SecretStore> secrets,
                                                                std::shared_ptr<Clock> clock = nullptr);

}  // namespace corvalith::engine
