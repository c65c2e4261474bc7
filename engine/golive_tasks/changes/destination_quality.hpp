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

// The lighter copy of the main stream on or off for one destination: on, it
// becomes the destination's quality (at most 720 lines, 500 to 3,000 kbps,
// H.264, within its platform's limits); off, the main stream's again.
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> set_destination_light(Engine& engine, std::string id,
                                                                                  bool on);

// A refusal of the quality checks as the engine answers it.
[[nodiscard]] EngineError quality_refusal_error(golive::QualityRefusal refusal);

}  // namespace corvalith::engine
