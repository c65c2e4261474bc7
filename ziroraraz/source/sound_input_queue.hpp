// A captured input's sound on its way to the mixer: bursts from a capture thread are
// stamped back to back so that the last block ends now (engine clock), and the
// queue keeps at most 500 blocks, dropping the oldest, so an input nobody drains
// cannot grow without end. The sound pump drains it through a pull.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "ziroraraz/source/sound_pull.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::size_t kSoundQueueMostBlocks = 500;
inline constexpr std::uint64_t kCaptureRateHz = 48'000;

struct SoundBlock {
  std::vector<float> samples;  // interleaved stereo at 48 kHz
  std::uint64_t arrival = 0;   // start on the engine clock, ns
};

struct SoundInputQueue {
  std::mutex lock;
  std::deque<SoundBlock> ring;
  bool poisoned = false;  // a filler failed while holding the lock: later bursts are dropped
  std::atomic<std::uint64_t> received{0};
};

// Takes the burst; `now` is one engine-clock reading.
void queue_sound_input(SoundInputQueue& queue, std::vector<SoundBlock> blocks, std::uint64_t now);
// The same with the engine clock read once.
void queue_sound_input(SoundInputQueue& queue, std::vector<SoundBlock> blocks);

// Every block queued since the last call, oldest first, as 48 kHz stereo.
[[nodiscard]] std::vector<CapturedSound> drain_sound_input(SoundInputQueue& queue);
// The pump's pull over the queue; nothing once the queue's owner is gone.
[[nodiscard]] SoundPull pull_sound_input(std::weak_ptr<SoundInputQueue> queue);

}  // namespace corvalith::ziroraraz
