// The Studio tools' owner of what the event pipeline hands over
// (engine/handoffs/studio_tasks.hpp): the event rules' runs and the moments
// lane.
#pragma once

#include "engine/engine.hpp"

namespace corvalith::show {

// Puts the owner in the engine's slot, once where the background tasks start.
void offer_studio_tools(const engine::Engine& engine);

}  // namespace corvalith::show
