// The Studio tools take what the event pipeline hands them
// (engine/handoffs/studio_tasks.hpp): a big moment's marker and clip, the BRB
// scene of an ad break, the event rules' runs and the moments lane.
#pragma once

#include "engine/engine.hpp"

namespace corvalith::show {

// Puts the owner in the engine's slot, once where the background tasks start.
void offer_studio_tools(const engine::Engine& engine);

}  // namespace corvalith::show
