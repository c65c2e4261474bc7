// The end credits as overlays see them: the overlay "state" frame
// {"credits": roll} under the next engine number.
#pragma once

namespace corvalith::engine {

class Engine;

// Copies the stream's credits from the engine state; never fails.
void publish_credits(Engine& engine);

}  // namespace corvalith::engine
