// The sound side of the Studio's own engine: what a newly started engine is given
// (monitoring on the chosen speakers, the meters' true peaks and the mix's low
// latency, and the process-wide handle the level meters read), the choice of the
// monitoring speakers, and the level meters' reading, which starts the engine when
// it must but not again within 5 seconds of a failed start, so a page polling its
// meters doesn't retry the start on every poll.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/stage.hpp"
#include "studio/document/stage_error.hpp"
#include "studio/kinds/level_meters.hpp"

namespace corvalith::studio {

inline constexpr auto kMeterStartRetry = std::chrono::seconds(5);

// The speakers a device id names: none (the system's default) for "" and "default".
[[nodiscard]] std::optional<std::string> monitoring_choice(std::string_view device);

// Runs once for every engine the Stage starts, before its engine-side sources open.
// A monitoring that can't start is only logged: the engine runs without it.
void prepare_engine_sound(const Stage& stage, const std::shared_ptr<ziroraraz::MediaEngine>& engine);

// The choice is kept before anything can fail, so every later engine start uses it.
[[nodiscard]] StageResult<void> set_monitoring(Stage& stage, std::string_view device);

// A source the engine doesn't have is left out; never fails.
[[nodiscard]] MeterMap source_levels(Stage& stage, const std::vector<std::string>& names, bool vertical,
                                     std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace corvalith::studio
