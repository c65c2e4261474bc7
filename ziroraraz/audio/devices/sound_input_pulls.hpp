// How a captured input's queued sound reaches the sound pump: a pull the pump calls
// on its own cadence for the blocks that are ready. A sound input that may stop (a
// device unplugged, an app that closed) gets a pull that notices the stop and opens
// the input again on a thread of its own, waiting longer after each failed try.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ziroraraz/audio/devices/sound_capture.hpp"
#include "ziroraraz/audio/thread/hand_over_slots.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/source/sound_pull.hpp"

namespace corvalith::ziroraraz {

using SoundInputOpener =
    std::function<std::expected<SoundCapture, SoundCaptureError>(const SoundCaptureTarget& target)>;

// Where a heal thread leaves the input it opened, or why it couldn't.
struct HealSlot {
  std::atomic<bool> done{false};
  std::optional<std::expected<SoundCapture, SoundCaptureError>> outcome;  // none: the thread failed
};

// A sound input that opens itself again; shared by its source (the owner) and its
// pull (which holds it weakly).
struct HealingSoundInput {
  std::mutex lock;
  SoundCaptureTarget settings;
  SoundInputOpener open;  // capture_sound_input unless a test gives its own
  std::optional<SoundCapture> stream;
  std::thread heal_thread;
  std::shared_ptr<HealSlot> heal_result;
  std::uint64_t next_try_ns = 0;
  std::uint32_t failed_tries = 0;
  std::uint64_t replaced_blocks = 0;  // delivered by streams that were replaced
  bool reopen = true;
  EngineClock* clock = nullptr;  // none: the system clock

  HealingSoundInput(SoundCaptureTarget target, std::optional<SoundCapture> first, EngineClock* engine_clock,
                    SoundInputOpener opener = {});
  HealingSoundInput(const HealingSoundInput&) = delete;
  HealingSoundInput& operator=(const HealingSoundInput&) = delete;
  // A stream still held is let go on "corvalith-sound-drop"; a running heal thread is left to finish.
  ~HealingSoundInput();
};

// The wait after `failed_tries` failures: 2, 4, 8, 16, then 30 s.
[[nodiscard]] std::uint64_t heal_delay_ns(std::uint32_t failed_tries);

// Blocks delivered so far, by this stream and those it replaced.
[[nodiscard]] std::uint64_t healing_blocks_delivered(HealingSoundInput& input);

[[nodiscard]] SoundPull pull_healing_input(std::weak_ptr<HealingSoundInput> input);
[[nodiscard]] SoundPull pull_input_queue(std::shared_ptr<CaptureShared> queue);

// Moves a stream off the calling thread to be dropped on "corvalith-sound-drop".
void drop_stream_elsewhere(SoundCapture stream);

}  // namespace corvalith::ziroraraz
