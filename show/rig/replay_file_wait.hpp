// The Studio writes a saved replay to disk a little after the save returns: this
// task watches the Studio's last replay path until a new file shows up and
// hands it to the vertical clip maker, or gives up after 40 looks, 500 ms apart.
//
//   spawn(engine.executor(), "replay file wait", wait_for_replay_file(engine_ref, before));
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

inline constexpr std::uint32_t kReplayFileChecks = 40;
inline constexpr std::chrono::milliseconds kReplayFileEvery{500};

// `before`: the last replay path read just before the save.
[[nodiscard]] async::Task<void> wait_for_replay_file(engine::EngineRef engine, std::optional<std::string> before);

}  // namespace corvalith::show
