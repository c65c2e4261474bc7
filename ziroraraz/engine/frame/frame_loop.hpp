// The frame loop: paces frames at the canvas rate on the engine clock and runs one
// engine frame per slot. A late loop counts the periods it missed and takes the
// next slot on the grid; a frame that fails as a whole is logged and the next one
// runs.
#pragma once

#include <cstdint>

#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {

// The slot a loop that wakes at `now` takes, for a deadline on a grid of `period`.
struct FrameSlot {
  std::uint64_t frame_time = 0;
  std::uint64_t late_periods = 0;
  std::uint64_t next_deadline = 0;
};
[[nodiscard]] FrameSlot next_frame_slot(std::uint64_t deadline, std::uint64_t period, std::uint64_t now);

// Runs until the stop flag is set (body of the thread "corvalith-engine").
void run_frame_loop(EngineShared& shared);

}  // namespace corvalith::ziroraraz
