// The countdown's zero moment: the show goes from its countdown (or, for a
// cut, from its pre-show) to live by running the at-zero steps the show
// settings ask for, one after another, each leaving a step row. Another
// operation that takes the show over meanwhile makes it stand down.
#pragma once

#include "base/async/task.hpp"
#include "core/show/show_session.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

// The session after the sequence; 404 "no_countdown" when there is nothing to end.
[[nodiscard]] async::Task<engine::EngineResult<core::ShowSession>> run_at_zero(const engine::Engine& engine,
                                                                               bool allow_pre_show);
// Ends a running countdown now.
[[nodiscard]] async::Task<engine::EngineResult<core::ShowSession>> skip_countdown(const engine::Engine& engine);
// Also from the pre-show, where no countdown runs.
[[nodiscard]] async::Task<engine::EngineResult<core::ShowSession>> cut_to_live(const engine::Engine& engine);

}  // namespace corvalith::show
