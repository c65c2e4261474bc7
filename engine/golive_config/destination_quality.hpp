// One destination's quality changed: checked against the destination, its
// platform and this computer's encode budget, then saved. While OBS streams,
// an enabled destination can't change (OBS sends one stream); while the
// Studio streams, the change waits for the next stream.
//
//   auto saved = co_await switch_destination_quality(engine, "twitch", golive::SameAsMain{}, golive::kLightNotGiven);
#pragma once

#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "golive/golive_config.hpp"
#include "golive/plan/quality_checks.hpp"

namespace corvalith::engine {

class Engine;

// `light_request`: golive::kLightOff, kLightOn or kLightNotGiven; its low bit is
// the destination's `light` once saved, so a quality alone turns light off.
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> switch_destination_quality(
    Engine& engine, std::string id, golive::DestinationQuality requested, std::uint8_t light_request);

// A refusal of the quality checks as the engine answers it.
[[nodiscard]] EngineError quality_refusal_error(golive::QualityRefusal refusal);

}  // namespace corvalith::engine
