// The one task that turns Studio changes into obs-websocket events: while a
// client is identified it samples the Studio about once a second, and soon
// after anything wakes it, and publishes the differences between samples.
// With nobody identified it does no Studio work at all.
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "server/obsws/obsws_events.hpp"

namespace corvalith::server {

// Nothing while no Studio is open (or it can't be read this time).
[[nodiscard]] async::Task<std::optional<ObswsSnapshot>> obsws_sample_state(engine::EngineRef engine);

async::Task<void> obsws_event_task(engine::EngineRef engine);

}  // namespace corvalith::server
