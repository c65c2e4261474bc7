// Starting a show: the refusals, the pre-flight gate, then the start steps the
// show settings ask for (stream info, replay buffer, starting scene, stream,
// alerts, bot, Discord post), and last the countdown, the live scene or the
// pre-show. Every step leaves a row in the new session, which is stored and
// published. An operation that takes the show over meanwhile cancels the start.
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "core/show/show_session.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

// `force` skips the pre-flight; `stream`, when given, replaces the settings'
// start_stream for this start.
[[nodiscard]] async::Task<engine::EngineResult<core::ShowSession>> start_show(engine::EngineRef engine, bool force,
                                                                              std::optional<bool> stream);

}  // namespace corvalith::show
