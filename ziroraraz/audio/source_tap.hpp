// A consumer's copy of a source's (or the program mix's) sound: mono, at the mixer's
// rate, the newest 30 seconds. The audio thread appends under the tap's lock; the
// consumer takes what it needs under the same lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>

namespace corvalith::ziroraraz {

struct SourceTap {
  std::mutex lock;
  std::deque<float> samples;
};

using SourceTapRef = std::weak_ptr<SourceTap>;

// Appends (left + right) / 2 per frame and keeps at most 30 x rate samples.
void push_tap_sound(SourceTap& tap, std::span<const float> interleaved, std::uint32_t rate);

}  // namespace corvalith::ziroraraz
