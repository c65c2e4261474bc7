// The running tally of the stream on air: the end-credits roll, the money
// taken per currency and the session's counters (follows, subscriptions,
// bits, chat lines per platform). Live events only; the caller checks the
// origin.
#pragma once

#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// Publishes the credits when the roll changed.
void tally_stream_credits(Engine& engine, const core::Event& event);

}  // namespace corvalith::engine
