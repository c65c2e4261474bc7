// The wait of a live quality switch for its new encode's first key frame,
// while the old sender stays on air: it ends with that key frame, when the
// limit passes, when the switch is cancelled or the stream stopped, or when the
// encode's stream ends first. The hub's key-frame count is the one judge of
// what a key frame is.
//
//   const auto start = hub->keyframes().get();   // before the group opens
//   auto waiting = wait_for_keyframe(hub, start, cancel, stop, 3s);
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "base/async/task.hpp"
#include "engine/golive/golive_state.hpp"
#include "golive/hub/media_hub.hpp"

namespace corvalith::engine {

enum class KeyframeWait : std::uint8_t { Keyframe, Timeout, Stopped, EncodeStopped };

// A key frame counted after `start_count` ends the wait, also one that came
// before it began.
[[nodiscard]] async::Task<KeyframeWait> wait_for_keyframe(std::shared_ptr<golive::MediaHub> hub,
                                                          std::uint64_t start_count, SignalCell cancel,
                                                          SignalCell stop,
                                                          std::chrono::steady_clock::duration limit);

}  // namespace corvalith::engine
