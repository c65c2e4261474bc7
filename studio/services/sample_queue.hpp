// A first-in-first-out queue of float samples over one growable ring, so that the
// steady state of the strong noise removal moves samples without allocating.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace corvalith::studio {

class SampleQueue {
 public:
  explicit SampleQueue(std::size_t capacity = 0) : ring_(capacity) {}

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  // The i-th sample from the front; i is below size().
  [[nodiscard]] float operator[](std::size_t i) const { return ring_[(head_ + i) % ring_.size()]; }

  void push(std::span<const float> samples);
  void push_zeros(std::size_t count);
  // Moves up to out.size() samples from the front into out; answers how many moved.
  std::size_t pop(std::span<float> out);
  // Drops up to `count` samples from the front; answers how many went.
  std::size_t drop(std::size_t count);
  void clear();
  // Every sample, oldest first; the queue is empty afterwards.
  [[nodiscard]] std::vector<float> take_all();

 private:
  void reserve_for(std::size_t more);

  std::vector<float> ring_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace corvalith::studio
