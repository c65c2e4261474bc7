// A consumer's copy of a source's (or the program mix's) sound: mono, at the mixer's
// rate, the newest 30 seconds: the engine's listener buffer. The audio thread appends
// under its lock; the consumer takes what it needs under the same lock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "ziroraraz/source/dynamics_params.hpp"

namespace corvalith::ziroraraz {

using SourceTap = ListenerBuffer;
using SourceTapRef = std::weak_ptr<SourceTap>;

inline void push_tap_sound(SourceTap& tap, std::span<const float> interleaved, std::uint32_t rate) {
  push_listener_block(tap, interleaved, rate);
}

}  // namespace corvalith::ziroraraz
