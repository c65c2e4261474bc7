/*
 * Turns a capture's queue into a pull that hands over the blocks that are ready and, for a healing
 * input, restarts a capture that stopped. Under the input's lock a pull takes in a finished heal,
 * starts one if the stream is missing or failed and the wait is over, then drains the queue. The
 * opening runs on a heal thread that fills a HealSlot and then sets done, so the pull doesn't wait
 * for a device to open.
 */
#include "ziroraraz/audio/devices/sound_input_pulls.hpp"

#include <algorithm>
#include <system_error>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::sound"};
constexpr std::uint32_t kQueuedRate = 48'000;

std::uint64_t now_on(EngineClock* clock) { return clock != nullptr ? clock->now_ns() : monotonic_now_ns(); }

// Only the labels change and the samples pass as they are: a block marked 44,100 leaves marked
// 48,000.
std::vector<CapturedSound> tagged(std::vector<CapturedSound> blocks) {
  for (auto& b : blocks) {
    b.rate = kQueuedRate;
    b.channels = 2;
  }
  return blocks;
}

// Called with the input's lock held.
void take_heal_result(HealingSoundInput& in, std::uint64_t now) {
  // A joinable heal_thread marks a heal in progress. Once done is set the join is short, as that
  // store is the last step of the thread's body.
  if (!in.heal_thread.joinable() || !in.heal_result || !in.heal_result->done.load()) return;
  in.heal_thread.join();
  auto outcome = std::move(in.heal_result->outcome);
  in.heal_result.reset();
  if (outcome && *outcome) {
    base::log_info(kTarget, "a sound started again");
    in.stream = std::move(**outcome);
    in.failed_tries = 0;
    return;
  }
  const std::string error = outcome ? outcome->error().text : std::string("its start failed");
  base::log_warn(kTarget, "a sound didn't start again; it's tried later error={}", error);
  in.next_try_ns = now + heal_delay_ns(in.failed_tries);
  in.failed_tries++;
}

void start_heal(HealingSoundInput& in) {
  std::optional<SoundCapture> old = std::move(in.stream);
  // Moving from the optional leaves it engaged with an emptied capture, so it still needs the
  // reset to count as no stream.
  in.stream.reset();
  if (old) {
    in.replaced_blocks += old->shared ? old->shared->queued.load() : 0;
    const auto why = old->shared ? capture_error_text(*old->shared) : std::nullopt;
    base::log_warn(kTarget, "a sound stopped: it's started again why={}", why.value_or(""));
  }
  auto slot = std::make_shared<HealSlot>();
  auto held = std::make_shared<std::optional<SoundCapture>>(std::move(old));
  try {
    in.heal_thread = std::thread([slot, held, settings = in.settings, open = in.open]() mutable {
      async::name_current_thread("corvalith-sound-heal");
      // Empties the shared optional rather than letting go of the pointer, which start_heal may
      // still hold too. That way the old capture is closed on this thread, before the new one is
      // opened.
      held->reset();
      try {
        slot->outcome = open ? open(settings) : capture_sound_input(settings);
      } catch (...) {
        slot->outcome.reset();  // reported as a start that failed
      }
      // Set after a throw as well; otherwise the heal would look in progress for good and no other
      // would start.
      slot->done.store(true);
    });
    in.heal_result = std::move(slot);
  } catch (const std::system_error&) {
    held->reset();  // the next call tries again
  }
}

}  // namespace

std::uint64_t heal_delay_ns(std::uint32_t failed_tries) {
  // 3 failures give 2 << 3 = 16 s; 4 give 32, cut to 30. The inner cap keeps the shift at 4
  // however far the count grows.
  const std::uint64_t s = std::min<std::uint64_t>(2ULL << std::min<std::uint32_t>(failed_tries, 4), 30);
  return s * 1'000'000'000ULL;
}

HealingSoundInput::HealingSoundInput(SoundCaptureTarget target, std::optional<SoundCapture> first,
                                     EngineClock* engine_clock, SoundInputOpener opener)
    : settings(std::move(target)), open(std::move(opener)), stream(std::move(first)), clock(engine_clock) {}

HealingSoundInput::~HealingSoundInput() {
  if (heal_thread.joinable()) heal_thread.detach();  // it only fills a slot nobody reads now
  if (stream) drop_stream_elsewhere(std::move(*stream));
}

void drop_stream_elsewhere(SoundCapture stream) {
  auto held = std::make_shared<SoundCapture>(std::move(stream));
  try {
    std::thread([held]() mutable {
      async::name_current_thread("corvalith-sound-drop");
      held.reset();
    }).detach();
  } catch (const std::system_error& e) {
    base::log_warn(kTarget, "couldn't let a sound go off the pump's thread error={}", e.what());
  }
}

std::uint64_t healing_blocks_delivered(HealingSoundInput& input) {
  std::lock_guard guard(input.lock);
  const std::uint64_t now = input.stream && input.stream->shared ? input.stream->shared->queued.load() : 0;
  return input.replaced_blocks + now;
}

SoundPull pull_healing_input(std::weak_ptr<HealingSoundInput> weak) {
  return [weak = std::move(weak)]() -> std::vector<CapturedSound> {
    auto input = weak.lock();
    if (!input) return {};
    std::vector<CapturedSound> blocks;
    // The only holder: the source let go, so nothing is pulled or healed.
    if (input.use_count() > 1) {
      auto& in = *input;
      // The guard ends with this block, before the input is let go below: the mutex lives inside
      // the input and must not be destroyed while locked.
      std::lock_guard guard(in.lock);
      if (in.reopen) {
        const auto now = now_on(in.clock);
        take_heal_result(in, now);
        const bool healthy = in.stream && in.stream->shared && !capture_error_text(*in.stream->shared);
        // next_try_ns starts at 0, so a first stop is retried at once. After a failure taken in
        // just above it already lies ahead, so the same pull doesn't try again.
        if (!healthy && !in.heal_thread.joinable() && now >= in.next_try_ns && input.use_count() > 1) start_heal(in);
      }
      if (in.stream && in.stream->shared) blocks = drain_capture_sound(*in.stream->shared);
    }
    // The last holder lets the input go here; its destructor moves the stream off this thread.
    input.reset();
    return tagged(std::move(blocks));
  };
}

// This pull shares ownership of the queue, so the queue lives as long as the pull does; a stopped
// capture isn't reopened here.
SoundPull pull_input_queue(std::shared_ptr<CaptureShared> queue) {
  return [queue = std::move(queue)] { return tagged(drain_capture_sound(*queue)); };
}

}  // namespace corvalith::ziroraraz
