// The reconcile's check before it starts a destination while a stream is on
// air: a newcomer joins the encodes that run as they are, or waits for the
// next stream, and the go-live view says why.
#pragma once

#include "engine/engine.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

// True when `d` may start now. A refusal is logged and kept as the reason
// shown with the destination.
[[nodiscard]] bool destination_may_join(const Engine& engine, const golive::GoLiveConfig& config,
                                        const golive::DestinationConfig& d);

}  // namespace corvalith::engine
