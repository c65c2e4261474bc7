/*
 * Both push calls mix down to mono at the back of one deque and then trim its front, so the oldest
 * samples go first. The public methods take the lock themselves.
 */
#include "ziroraraz/source/listener_buffer.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {

void ListenerBuffer::push_block(std::span<const float> interleaved, std::uint32_t rate) {
  std::lock_guard guard(lock_);
  // Testing i + 1 also covers an empty span, where size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < interleaved.size(); i += 2) {
    samples_.push_back((interleaved[i] + interleaved[i + 1]) * 0.5F);
  }
  keep_newest(rate);
}

void ListenerBuffer::push_channels(std::span<const float> left, std::span<const float> right, std::uint32_t rate) {
  std::lock_guard guard(lock_);
  const std::size_t frames = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < frames; ++i) samples_.push_back((left[i] + right[i]) * 0.5F);
  keep_newest(rate);
}

std::vector<float> ListenerBuffer::take_newest(std::size_t most) {
  std::lock_guard guard(lock_);
  const auto take = std::min(samples_.size(), most);
  std::vector<float> out(samples_.end() - static_cast<std::ptrdiff_t>(take), samples_.end());
  // Samples older than the ones taken are dropped as well.
  samples_.clear();
  return out;
}

std::vector<float> ListenerBuffer::samples() const {
  std::lock_guard guard(lock_);
  return {samples_.begin(), samples_.end()};
}

// Takes no lock itself, since std::mutex can't be locked twice by one thread. At 48000 Hz it keeps
// 1,440,000 samples.
void ListenerBuffer::keep_newest(std::uint32_t rate) {
  const std::size_t keep = static_cast<std::size_t>(kListenerSeconds) * rate;
  while (samples_.size() > keep) samples_.pop_front();
}

}  // namespace corvalith::ziroraraz
