// Cancelling a running countdown: the show stays on in its pre-show, with the
// starting scene on air, until the streamer cuts to live or ends it.
#pragma once

#include "core/show/show_session.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

// 404 "no_countdown" when none runs.
[[nodiscard]] engine::EngineResult<core::ShowSession> cancel_countdown(const engine::Engine& engine);

}  // namespace corvalith::show
