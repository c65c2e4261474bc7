// The goals as overlays and the page see them: the overlay "state" frame
// {"goals": [views]} under a given number, then the live frame "goals".
#pragma once

#include <cstdint>

namespace corvalith::engine {

class Engine;

// Copies the goal list from the settings state; never fails.
void publish_goals(Engine& engine, std::uint64_t seq);

}  // namespace corvalith::engine
