/*
 * Keeps samples in a circular buffer where `head_` is the slot of the oldest and `size_` the
 * number held. Pushing at either end makes room first; dropping only moves the counters.
 */
#include "ziroraraz/audio/thread/float_ring.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {

void FloatRing::reserve(std::size_t capacity) {
  if (capacity <= data_.size()) return;
  std::vector<float> grown(capacity);
  // Copies in logical order, so the samples start at slot 0 and `head_` can be reset.
  for (std::size_t i = 0; i < size_; ++i) grown[i] = at(i);
  data_ = std::move(grown);
  head_ = 0;
}

void FloatRing::grow_for(std::size_t more) {
  if (size_ + more <= data_.size()) return;
  reserve(std::max(size_ + more, data_.size() * 2));
}

void FloatRing::push_back(std::span<const float> samples) {
  grow_for(samples.size());
  const std::size_t cap = data_.size();
  std::size_t w = (head_ + size_) % cap;
  for (float s : samples) {
    data_[w] = s;
    if (++w == cap) w = 0;
  }
  size_ += samples.size();
}

void FloatRing::push_front(std::span<const float> samples) {
  grow_for(samples.size());
  const std::size_t cap = data_.size();
  // With 8 slots and the head at 1, three samples move it to 6 and fill slots 6, 7 and 0.
  head_ = (head_ + cap - samples.size() % cap) % cap;
  for (std::size_t i = 0; i < samples.size(); ++i) data_[(head_ + i) % cap] = samples[i];
  size_ += samples.size();
}

void FloatRing::copy_out(std::size_t from, std::span<float> out) const {
  const std::size_t cap = data_.size();
  // The floor of 1 avoids a division by zero on a ring without storage.
  std::size_t r = (head_ + from) % std::max<std::size_t>(cap, 1);
  for (float& o : out) {
    o = data_[r];
    if (++r == cap) r = 0;
  }
}

void FloatRing::drop_front(std::size_t count) {
  count = std::min(count, size_);
  if (data_.empty()) return;
  head_ = (head_ + count) % data_.size();
  size_ -= count;
}

void FloatRing::drop_back(std::size_t count) { size_ -= std::min(count, size_); }

}  // namespace corvalith::ziroraraz
