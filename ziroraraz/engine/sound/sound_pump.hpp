// The sound pump: one thread that every 4 ms takes what each registered sound has
// captured, optionally takes out its DC offset, delays it by the sound's sync
// offset and writes it with its times into that sound's ring, which the audio
// thread's mixer reads. It owns the sounds and lets go of them off its own thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "ziroraraz/audio/devices/sound_input_ring.hpp"
#include "ziroraraz/audio/effects/sound_delay.hpp"
#include "ziroraraz/audio/thread/audio_command.hpp"
#include "ziroraraz/audio/thread/hand_over_slots.hpp"
#include "ziroraraz/audio/thread/rt_channel.hpp"
#include "ziroraraz/encode/thread_channel.hpp"
#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/ids.hpp"
#include "ziroraraz/source/sound_pull.hpp"

namespace corvalith::ziroraraz {

// A first-order high-pass near 7 Hz, per stereo channel, set up at its first use.
struct DcFilterState {
  std::array<float, 2> last_in{};
  std::array<float, 2> last_out{};
  std::uint32_t channels = 2;
  std::uint32_t rate = 48'000;
  float r = 0.9990841F;
  bool valid = false;
};
// Filters interleaved stereo in place; a sample that is not finite counts as 0.
void remove_dc(DcFilterState& state, std::span<float> samples);

struct PumpedSound {
  std::optional<SoundDelayLine> delay;
  DcFilterState dc_state;
  SoundPull take_blocks;                  // what the source has captured since the last pass
  std::weak_ptr<const void> owner;        // gone: the sound is dropped
  SourceId key = 0;
  SoundInputRingRef ring;                 // from the first delivered block
  bool dc_filter = false;
  bool enabled = true;
};

namespace pump_command {
struct AddSound {
  PumpedSound sound;
};
struct SetEnabled {
  SourceId key = 0;
  bool enabled = true;
};
struct SetDelay {
  SourceId key = 0;
  std::optional<std::uint32_t> ms;  // none removes the delay
};
struct Flush {
  SourceId key = 0;
};
}  // namespace pump_command
using SoundPumpCommand =
    std::variant<pump_command::AddSound, pump_command::SetEnabled, pump_command::SetDelay, pump_command::Flush>;

struct SoundPump {
  ChannelSender<SoundPumpCommand> commands;  // unbounded: senders never wait
  std::shared_ptr<std::atomic<bool>> stop;
  std::thread thread;
  SoundPump() = default;
  SoundPump(SoundPump&&) noexcept = default;
  SoundPump& operator=(SoundPump&&) noexcept = default;
  ~SoundPump();  // stops and joins
};

// Starts "corvalith-sound"; the audio thread hears of each new ring (AttachInput)
// and of each flush (FlushInput) through `inbox`.
[[nodiscard]] EngineResult<SoundPump> start_sound_pump(RtSender<AudioCommand> inbox);

// The thread body.
void run_sound_pump(ChannelReceiver<SoundPumpCommand> commands, RtSender<AudioCommand> inbox,
                    std::shared_ptr<std::atomic<bool>> stop);

// Writes one block in pieces of at most 4,096 stereo frames, each stamped with its
// own start; a full ring drops (and counts) whole pieces.
void write_sound_pieces(SoundInputRing& ring, std::span<const float> samples, std::uint32_t rate, std::uint64_t time_ns);

// Lets go of the sounds on a detached thread, so a slow release doesn't stall the pump.
void release_sounds_elsewhere(std::vector<PumpedSound> sounds);

}  // namespace corvalith::ziroraraz
