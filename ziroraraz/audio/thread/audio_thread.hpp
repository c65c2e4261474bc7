// The audio engine's two threads: "corvalith-audio", which runs one render pass per
// block on its own schedule, and "corvalith-afx-bg", the background effects worker
// that builds and frees what the audio thread must not. The handle holds the ends
// the rest of the engine uses; dropping it stops both threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <thread>

#include "ziroraraz/audio/thread/audio_command.hpp"
#include "ziroraraz/audio/thread/rt_channel.hpp"
#include "ziroraraz/audio/thread/worker_message.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

// The mix runs at one fixed rate: the encoders and the noise models take 48 kHz.
inline constexpr std::uint32_t kMixRate = 48'000;
inline constexpr std::size_t kWorkerChannelRoom = 64;
inline constexpr std::size_t kBlockChannelRoom = 64;

struct AudioThreads {
  RtSender<AudioCommand> commands;      // every sender waits for room: `send`
  RtReceiver<MixBlock> blocks;          // mixed blocks for the sound encoders
  RtSender<MixBlock> block_returns;     // blocks the encoders are done with
  std::shared_ptr<std::atomic<bool>> stop;
  std::jthread audio;
  std::jthread worker;
  ~AudioThreads();
};

// Starts both threads with the mixer at `rate` and `initial_wait_ns` behind the clock.
[[nodiscard]] EngineResult<std::unique_ptr<AudioThreads>> start_audio_thread(std::uint32_t rate,
                                                                             std::uint64_t initial_wait_ns);

// The worker's body: builds and frees until its channel closes, answering on the
// command channel.
void run_effects_worker(RtReceiver<WorkerMessage> messages, RtSender<AudioCommand> answers);

}  // namespace corvalith::ziroraraz
