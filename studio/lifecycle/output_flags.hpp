// The one piece of Studio state other threads read without a task: a byte saying
// whether a recording and the replay buffer run. The window's thread rewrites it
// after every Studio task.
#pragma once

#include <cstdint>

#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

inline constexpr std::uint8_t kRecordingRunning = 1;
inline constexpr std::uint8_t kReplayBufferRunning = 2;

void refresh_output_flags(const StudioState& state);
// From any thread.
[[nodiscard]] std::uint8_t output_flags();

}  // namespace corvalith::studio
