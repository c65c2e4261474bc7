// The Studio tools take what the event pipeline hands them: a big moment's
// marker and clip, and the BRB scene of an ad break.
//
//   offer_studio_tools(*engine);   // once, where the show's tasks start
#pragma once

#include "engine/engine.hpp"

namespace corvalith::show {

void offer_studio_tools(const engine::Engine& engine);

}  // namespace corvalith::show
