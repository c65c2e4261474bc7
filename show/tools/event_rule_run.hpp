// An event rule's run: the rule's scene on program for its seconds, then the
// scene before it back (unless somebody switched meanwhile), or the rule's
// source shown in the program scene for its seconds and hidden again. Every
// failure ends the run with one warning; the rule's running mark goes in
// every case, so a failed rule fires again on the next matching event.
#pragma once

#include <cstddef>

#include "base/async/task.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

// Spawns run_event_rule; nobody waits for it.
void start_event_rule(engine::EngineRef engine, std::size_t position, core::EventRule rule);

[[nodiscard]] async::Task<void> run_event_rule(engine::EngineRef engine, std::size_t position, core::EventRule rule);

}  // namespace corvalith::show
