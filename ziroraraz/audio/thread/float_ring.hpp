// A ring of floats that grows only when asked to: the mixer's input and bypass
// queues (interleaved stereo). Steady use moves samples in and out without
// allocating.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace corvalith::ziroraraz {

class FloatRing {
 public:
  FloatRing() = default;
  explicit FloatRing(std::size_t capacity) : data_(capacity) {}

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::size_t capacity() const { return data_.size(); }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  void clear() { head_ = size_ = 0; }
  // Room for `capacity` floats in all; never shrinks.
  void reserve(std::size_t capacity);

  void push_back(std::span<const float> samples);
  void push_front(std::span<const float> samples);
  // Copies `count` floats from position `from` (0 = oldest) into `out`.
  void copy_out(std::size_t from, std::span<float> out) const;
  void drop_front(std::size_t count);
  void drop_back(std::size_t count);
  [[nodiscard]] float& at(std::size_t i) { return data_[(head_ + i) % data_.size()]; }
  [[nodiscard]] float at(std::size_t i) const { return data_[(head_ + i) % data_.size()]; }

 private:
  void grow_for(std::size_t more);
  std::vector<float> data_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace corvalith::ziroraraz
