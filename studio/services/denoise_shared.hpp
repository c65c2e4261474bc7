// What a strong noise removal filter and its worker thread share: blocks on their
// way to the worker and back, a pool of spare buffers, the strength to apply and
// the worker's flags. One lock guards it all; one condition variable wakes the
// worker. The audio side only ever tries the lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace corvalith::studio {

inline constexpr std::size_t kDenoiseWaitingJobs = 2;  // before a new one is pushed
inline constexpr std::size_t kDenoiseResults = 8;
inline constexpr std::size_t kDenoiseSpares = 12;
inline constexpr std::size_t kDenoiseSparesMade = 6;
inline constexpr std::size_t kDenoiseBufferRoom = 1'024;

struct DenoiseJob {
  std::vector<float> left;
  std::vector<float> right;
  // The filter's count of output samples when the block's first sample went in.
  std::uint64_t at = 0;
};

struct DenoiseBuffers {
  std::vector<float> left;
  std::vector<float> right;
};

struct DenoiseShared {
  std::mutex lock;
  std::condition_variable wake;
  // Oldest first; bounded (3 jobs, 8 results), so their room is made once.
  std::vector<DenoiseJob> jobs;
  std::vector<DenoiseJob> results;
  std::vector<DenoiseBuffers> spare;
  bool strength_changed = false;
  std::uint32_t strength = 1;
  bool ready = false;
  bool failed = false;
  bool stop = false;
};

// Queues empty, six spare pairs with room for 1,024 samples, every flag clear.
[[nodiscard]] std::shared_ptr<DenoiseShared> make_denoise_shared();

// Under the lock: a job's buffers back to the pool, emptied, while it holds fewer
// than 12 pairs; otherwise they are freed.
void recycle_buffers(DenoiseShared& s, DenoiseJob job);

// Under the lock: the oldest of a queue, taken out.
[[nodiscard]] DenoiseJob take_oldest(std::vector<DenoiseJob>& queue);

// Under the lock: a pair from the pool, or a new one.
[[nodiscard]] DenoiseBuffers take_buffers(DenoiseShared& s);

}  // namespace corvalith::studio
