// The two show keys: "go live" and "end". Each reads where the show stands and
// picks the one step that moves it (or, without a show, the Studio's stream)
// forward. The obs-websocket stream requests make the same two decisions.
#pragma once

#include "base/async/task.hpp"
#include "core/show/show_config.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

// A show counts as set up when it would do more than start the stream.
[[nodiscard]] bool show_is_set_up(const core::ShowConfig& config);

[[nodiscard]] async::Task<engine::EngineResult<void>> go_live_key_action(engine::EngineRef engine);
[[nodiscard]] async::Task<engine::EngineResult<void>> end_key_action(engine::EngineRef engine);

}  // namespace corvalith::show
