/*
 * A ring buffer of floats: head_ marks the oldest sample, size_ counts the stored ones, and
 * positions wrap at the ring's length. Pushes grow the ring first, so no stored sample is
 * overwritten; pops copy from the front and then drop what they copied.
 */
#include "studio/services/sample_queue.hpp"

#include <algorithm>

namespace corvalith::studio {

void SampleQueue::reserve_for(std::size_t more) {
  if (size_ + more <= ring_.size()) return;
  // At least doubles: 3 samples in a ring of 4 and 2 more to come give a ring of 8.
  std::vector<float> grown(std::max(ring_.size() * 2, size_ + more));
  // Copying oldest first unwraps the samples, which lets head_ restart at 0.
  for (std::size_t i = 0; i < size_; ++i) grown[i] = (*this)[i];
  ring_ = std::move(grown);
  head_ = 0;
}

void SampleQueue::push(std::span<const float> samples) {
  reserve_for(samples.size());
  for (const float s : samples) ring_[(head_ + size_++) % ring_.size()] = s;
}

void SampleQueue::push_zeros(std::size_t count) {
  reserve_for(count);
  for (std::size_t i = 0; i < count; ++i) ring_[(head_ + size_++) % ring_.size()] = 0.0F;
}

std::size_t SampleQueue::pop(std::span<float> out) {
  const std::size_t n = std::min(out.size(), size_);
  for (std::size_t i = 0; i < n; ++i) out[i] = (*this)[i];
  (void)drop(n);
  return n;
}

std::size_t SampleQueue::drop(std::size_t count) {
  const std::size_t n = std::min(count, size_);
  // Also keeps the modulo below from dividing by zero while the ring has no storage.
  if (n == 0) return 0;
  head_ = (head_ + n) % ring_.size();
  size_ -= n;
  return n;
}

void SampleQueue::clear() {
  head_ = 0;
  size_ = 0;
}

std::vector<float> SampleQueue::take_all() {
  std::vector<float> out(size_);
  (void)pop(out);
  return out;
}

}  // namespace corvalith::studio
