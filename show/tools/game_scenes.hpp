// Game scenes: when a listed program comes to the front of the streamer's
// desktop, its scene goes on program. One long-running task, a look every
// 1.5 s after the previous one ends; it acts only while the built-in Studio
// runs and stays quiet when it can't look.
//
//   start_game_scenes(engine);   // once, where the background tasks start
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

inline constexpr std::int64_t kGameScenesLookMs = 1500;

struct GameScenesTask {
  std::optional<std::string> last_front_app;  // in memory only
};

void start_game_scenes(const engine::EngineRef& engine);

[[nodiscard]] async::Task<void> run_game_scenes_task(engine::EngineRef engine);

// One look at the front program; never fails.
[[nodiscard]] async::Task<void> game_scenes_pass(const engine::Engine& engine, GameScenesTask& task);

}  // namespace corvalith::show
