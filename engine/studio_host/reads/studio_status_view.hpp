// What the rest of the program learns of the built-in Studio: whether it is
// there and its engine runs (with the Safe Mode state while that matters), and
// the main stream's status.
#pragma once

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "engine/studio/studio_engine_status.hpp"
#include "studio/lifecycle/studio_status.hpp"

namespace corvalith::engine {

class Engine;

// Never fails: without a desktop Studio, the offline status.
[[nodiscard]] async::Task<StudioEngineStatus> studio_status(const Engine& engine);
[[nodiscard]] StudioEngineStatus offline_studio_status();
// The host's status as the program shows it, without the Safe Mode state.
[[nodiscard]] StudioEngineStatus studio_status_view(const studio::StudioStatus& status);
// The Safe Mode state, attached while it is active, offered or holds a collection back.
void attach_safe_mode(const Engine& engine, StudioEngineStatus& view);

// The main stream's status document as the Studio reports it.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_stream_status(const Engine& engine);

}  // namespace corvalith::engine
