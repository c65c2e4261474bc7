// The BRB scene during a platform's ad break: on for the break's length, then
// off again, held under the ad-break reason so that a BRB put on by hand or by
// away mode outlasts it.
#pragma once

#include <cstdint>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

// `seconds` is already clamped to 15..600. Starts brb_for_ad when the scene
// settings want BRB on ads and name a BRB scene; nobody waits for it.
void on_ad_break(engine::EngineRef engine, std::uint32_t seconds);

// A failed switch on leaves the picture alone and ends; a failed switch back is logged.
[[nodiscard]] async::Task<void> brb_for_ad(engine::EngineRef engine, std::uint32_t seconds);

}  // namespace corvalith::show
