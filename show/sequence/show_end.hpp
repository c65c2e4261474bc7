// Ending a show: it takes the show over from whatever stage it is in, puts the
// ending scene on air and stops the stream at once or after the configured
// delay, then closes the session and publishes it. While a delayed stop waits,
// an end "now" stops at once instead of ending again.
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "core/show/show_session.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

// `stop_stream`, when given, replaces the show settings' stop_stream.
[[nodiscard]] async::Task<engine::EngineResult<core::ShowSession>> end_show(engine::EngineRef engine, bool now,
                                                                            std::optional<bool> stop_stream);

}  // namespace corvalith::show
