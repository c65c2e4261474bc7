// A listener's copy of a source's (or the program mix's) sound: mono, at the mixer's
// rate, the newest 30 seconds. The audio thread appends; the one listener (an audio
// visualizer) takes what it needs. Every call holds the buffer's lock only for its own
// copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace corvalith::ziroraraz {

inline constexpr std::uint32_t kListenerSeconds = 30;

class ListenerBuffer {
 public:
  // Each (left, right) pair becomes (left + right) / 2; an unpaired last sample is left
  // out; at most 30 s at `rate` are kept.
  void push_block(std::span<const float> interleaved, std::uint32_t rate);
  // The same from two channels: the first min(left, right) frames.
  void push_channels(std::span<const float> left, std::span<const float> right, std::uint32_t rate);
  // The newest `most` samples, oldest first; the buffer is empty after.
  [[nodiscard]] std::vector<float> take_newest(std::size_t most);
  // What the buffer holds, oldest first.
  [[nodiscard]] std::vector<float> samples() const;

 private:
  void keep_newest(std::uint32_t rate);  // under lock_

  mutable std::mutex lock_;
  std::deque<float> samples_;
};

}  // namespace corvalith::ziroraraz
