/*
 * Gives bursts of captured blocks their start times, holds them in a bounded ring and hands them
 * over oldest first. Filling and draining touch the ring only with the lock held, so they may run
 * on different threads. The pull holds the queue weakly and yields nothing once its owner has let
 * go.
 */
#include "ziroraraz/source/sound_input_queue.hpp"

#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {

void queue_sound_input(SoundInputQueue& q, std::vector<SoundBlock> blocks, std::uint64_t now) {
  const auto n = blocks.size();
  if (n == 0) return;
  q.received.fetch_add(n, std::memory_order_relaxed);
  std::lock_guard guard(q.lock);
  if (q.poisoned) return;  // the blocks are lost; received already counts them
  try {
    for (std::size_t i = 0; i < n; ++i) {
      auto& b = blocks[i];
      const std::uint64_t frames = b.samples.size() / 2;
      const std::uint64_t duration = frames * kNanosPerSecond / kCaptureRateHz;
      // Counting back from the burst's end makes the last block finish at `now`: of three
      // 1024-frame blocks, each 21,333,333 ns, the first starts 63,999,999 ns earlier.
      const std::uint64_t back = (n - i) * duration;
      b.arrival = now > back ? now - back : 0;
      q.ring.push_back(std::move(b));
    }
    while (q.ring.size() > kSoundQueueMostBlocks) q.ring.pop_front();
  } catch (...) {
    q.poisoned = true;
    throw;
  }
}

void queue_sound_input(SoundInputQueue& q, std::vector<SoundBlock> blocks) {
  if (blocks.empty()) return;
  queue_sound_input(q, std::move(blocks), monotonic_now_ns());
}

std::vector<CapturedSound> drain_sound_input(SoundInputQueue& q) {
  std::deque<SoundBlock> taken;
  {
    // Only the swap needs the lock; the output is built after its release.
    std::lock_guard guard(q.lock);
    taken.swap(q.ring);
  }
  std::vector<CapturedSound> out;
  out.reserve(taken.size());
  for (auto& b : taken) out.push_back({std::move(b.samples), kCaptureRateHz, 2, b.arrival});
  return out;
}

SoundPull pull_sound_input(std::weak_ptr<SoundInputQueue> queue) {
  return [queue = std::move(queue)]() -> std::vector<CapturedSound> {
    const auto q = queue.lock();
    return q ? drain_sound_input(*q) : std::vector<CapturedSound>{};
  };
}

}  // namespace corvalith::ziroraraz
