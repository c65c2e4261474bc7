// The obs-websocket server's life: started once with the local server, then
// restarted by a pass whenever its settings change. A pass retires every open
// session (they see the new generation), stops the running listener (2 s of
// grace, then abort) and starts a new one, which reads the settings afresh and
// listens only when they say so.
#pragma once

#include <cstdint>

#include "base/async/task.hpp"
#include "base/async/watch.hpp"
#include "engine/engine.hpp"

namespace corvalith::server {

inline constexpr std::uint16_t kObswsDefaultPort = 4455;

// Once per process, with the local server: a pass in the background and the
// one event task.
void start_obsws_server(engine::EngineRef engine);

// One restart pass; passes run one after another.
async::Task<void> obsws_supervisor(engine::EngineRef engine);

// Up to about a second for a new listener to come up, for the routes' answer.
async::Task<void> wait_for_obsws_listener(engine::EngineRef engine);

async::Task<void> obsws_listen(engine::EngineRef engine, async::WatchReceiver<bool> stop);

}  // namespace corvalith::server
