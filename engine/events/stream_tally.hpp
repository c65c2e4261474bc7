// The running tally of the stream on air: one event into the session's label
// state under the settings lock, then the credits sent when the roll changed.
// Live events only; the caller checks the origin.
#pragma once

#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// Publishes the credits when the roll changed.
void tally_stream_credits(Engine& engine, const core::Event& event);

}  // namespace corvalith::engine
