// The Studio's own upkeep, posted to the window's thread every 100 ms: the recording
// and each source recording go on in a new file when one is due, a replay the buffer just saved is shown on
// air in the collection's instant replay scene, and the scene before comes back
// once it has played.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "studio/document/stage.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

inline constexpr std::chrono::milliseconds kStudioTickEvery{100};

// Points the collection's instant replay sources at `file` and starts the one to
// show playing it, shown or not; answers (replay source, scene to put on air), or
// none when no switching replay source is in a scene.
[[nodiscard]] StageResult<std::optional<std::pair<std::string, std::string>>> load_instant_replay(
    Stage& stage, const std::filesystem::path& file);

// Only polls: every step is a state read or a short engine call. `now` is a
// monotonic reading. Problems are logged as warnings, never answered.
void studio_tick(StudioState& state, std::chrono::steady_clock::time_point now);

}  // namespace corvalith::studio
