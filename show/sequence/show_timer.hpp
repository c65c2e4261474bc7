// The one task that counts the show's countdown down on the engine's clock and
// runs the zero moment when it reaches zero. It sleeps on the show signal
// while no countdown runs, and at most a second at a time while one does.
#pragma once

#include <cstdint>
#include <optional>

#include "base/async/task.hpp"
#include "engine/studio/show_state.hpp"

#include "engine/engine.hpp"

namespace corvalith::show {

// A pass longer than this counts as the program held up, and counts one step only.
inline constexpr std::int64_t kCountdownGapMs = 5000;
inline constexpr std::int64_t kCountdownStepMs = 1000;

// One count of the countdown at steady time `now`, under the show lock held by
// the caller: the time left, or none when no countdown runs. `reanchored` is
// set when a held-up pass moved the session's end time (`wall_ms` plus the rest).
[[nodiscard]] std::optional<std::int64_t> count_countdown(engine::ShowState& state, std::int64_t now,
                                                          std::int64_t wall_ms, bool& reanchored);

// Never returns; the runtime's shut-down ends it.
[[nodiscard]] async::Task<void> run_show_timer(engine::EngineRef engine);

}  // namespace corvalith::show
