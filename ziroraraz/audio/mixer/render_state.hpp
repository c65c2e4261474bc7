// The audio thread's own state and its one repeated operation, the render pass:
// take commands, feed the sound that arrived into the mixer, render the blocks that
// are due, publish meters, hand blocks to taps, monitoring and the sound encoders,
// and work out when the next pass is due. Nothing here waits on another thread.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "ziroraraz/audio/mixer/mixer.hpp"
#include "ziroraraz/audio/thread/audio_command.hpp"
#include "ziroraraz/audio/thread/keyed_table.hpp"
#include "ziroraraz/audio/thread/rt_channel.hpp"
#include "ziroraraz/audio/thread/worker_message.hpp"
#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {

struct BeepSchedule {
  bool running = false;
  std::uint64_t next_start = 0;
  std::uint64_t period_ns = 1;
  std::uint64_t burst_ns = 0;
  float frequency = 0;
};

struct AudioChannels {
  RtReceiver<AudioCommand> commands;
  RtReceiver<MixBlock> block_returns;
  RtSender<MixBlock> blocks;            // to the sound encoders; may be empty
  RtSender<WorkerMessage> worker;       // to the background worker; may be empty
};

struct AudioRenderState {
  AudioRenderState(std::uint32_t rate, std::uint64_t initial_wait_ns, AudioChannels channels, EngineClock& clock);

  std::uint32_t rate;
  Mixer mixer;
  AudioChannels channels;
  std::deque<WorkerMessage> backlog;
  KeyedTable<BeepSchedule> beeps;
  KeyedTable<SoundInputRingRef> inputs;
  KeyedTable<SourceMeterRef> meters;
  KeyedTable<std::uint64_t> lingering;  // removal times
  std::vector<SourceTapRef> mix_taps;
  std::vector<float> input_scratch;
  std::vector<float> beep_scratch;
  std::vector<MixBlock> blocks;
  KeySet program_set;
  KeySet vertical_mix_set;
  KeySet vertical_meter_set;
  std::uint64_t next_instance = 1;
  std::optional<MonitorFeed> monitoring;
  std::uint64_t last_monitor_changes = 0;
  std::uint64_t period_ns;
  std::uint64_t due_ns;
  EngineClock* clock;
};

inline constexpr std::size_t kWorkerBacklogRoom = 128;

// One pass; gives the clock reading taken at its end and leaves the next due time.
std::uint64_t render_pass(AudioRenderState& state);

// Carries out one command at once.
void apply_audio_command(AudioRenderState& state, AudioCommand command);

// The worker link.
void release_to_worker(AudioRenderState& state, WorkerMessage message);
void flush_worker_backlog(AudioRenderState& state);
void keep_in_backlog(AudioRenderState& state, WorkerMessage message);
void service_worker_requests(AudioRenderState& state);
void remove_source_everywhere(AudioRenderState& state, SourceId key);

}  // namespace corvalith::ziroraraz
