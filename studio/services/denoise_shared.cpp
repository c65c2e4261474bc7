/*
 * Makes the state behind one filter and moves blocks and their sample buffers through it, reusing
 * memory where it can.
 */
#include "studio/services/denoise_shared.hpp"

namespace corvalith::studio {

std::shared_ptr<DenoiseShared> make_denoise_shared() {
  auto s = std::make_shared<DenoiseShared>();
  // One more than may wait, since a new job is pushed on top of them.
  s->jobs.reserve(kDenoiseWaitingJobs + 1);
  s->results.reserve(kDenoiseResults);
  s->spare.reserve(kDenoiseSpares);
  for (std::size_t i = 0; i < kDenoiseSparesMade; ++i) {
    DenoiseBuffers b;
    b.left.reserve(kDenoiseBufferRoom);
    b.right.reserve(kDenoiseBufferRoom);
    s->spare.push_back(std::move(b));
  }
  return s;
}

void recycle_buffers(DenoiseShared& s, DenoiseJob job) {
  if (s.spare.size() >= kDenoiseSpares) return;
  // Clearing keeps the capacity, so the next user can fill the pair without allocating.
  job.left.clear();
  job.right.clear();
  s.spare.push_back(DenoiseBuffers{std::move(job.left), std::move(job.right)});
}

// The queue must not be empty; callers check first.
DenoiseJob take_oldest(std::vector<DenoiseJob>& queue) {
  DenoiseJob job = std::move(queue.front());
  queue.erase(queue.begin());
  return job;
}

DenoiseBuffers take_buffers(DenoiseShared& s) {
  if (s.spare.empty()) {
    DenoiseBuffers b;
    b.left.reserve(kDenoiseBufferRoom);
    b.right.reserve(kDenoiseBufferRoom);
    return b;
  }
  DenoiseBuffers b = std::move(s.spare.back());
  s.spare.pop_back();
  return b;
}

}  // namespace corvalith::studio
