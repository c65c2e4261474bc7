// The connectors' side of the event pipeline's hand-offs: a moderation step or
// a chat answer runs on the platform's connector as a task of its own, and a
// chat part posted as the streamer waits for the platform's answer.
#pragma once

#include "engine/engine.hpp"

namespace corvalith::engine {

// Puts the owner in the engine's hand-off slot (done once at start).
void install_platform_actions(Engine& engine);

}  // namespace corvalith::engine
