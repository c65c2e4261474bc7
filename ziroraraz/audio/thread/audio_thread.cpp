/*
 * Runs the render loop and the effects worker, and starts and stops both. Each turn of the loop
 * renders, waits for the due time in the render state and records how long both took. The audio
 * thread owns the sending end of the worker's channel, and the worker answers on the same command
 * channel that the handle sends on. Shutting down therefore has an order: the audio thread ends
 * first, which lets the worker's loop run out.
 */
#include "ziroraraz/audio/thread/audio_thread.hpp"

#include <chrono>
#include <xmmintrin.h>

#include "base/async/thread_name.hpp"
#include "base/overload.hpp"
#include "ziroraraz/audio/effects/processor_factories.hpp"
#include "ziroraraz/audio/mixer/render_state.hpp"
#include "ziroraraz/audio/thread/audio_thread_registration.hpp"
#include "ziroraraz/audio/thread/timing_stats.hpp"

namespace corvalith::ziroraraz {
namespace {

// With 10 ms left the thread sleeps for 8.5 ms, yields through most of the last 1.5 ms and spins
// for the final 30 us. The sleep ends early because the system may wake a thread later than asked.
constexpr std::uint64_t kSleepAboveNs = 2'250'000;
constexpr std::uint64_t kSleepShortOfNs = 1'500'000;
constexpr std::uint64_t kYieldAboveNs = 30'000;

void wait_until(EngineClock& clock, std::uint64_t due) {
  for (;;) {
    const std::uint64_t now = clock.now_ns();
    // Returning here when the time has passed also keeps the unsigned subtraction below from
    // wrapping.
    if (now >= due) return;
    const std::uint64_t left = due - now;
    if (left > kSleepAboveNs) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(left - kSleepShortOfNs));
    } else if (left > kYieldAboveNs) {
      std::this_thread::yield();
    } else {
      _mm_pause();
    }
  }
}

void run_audio_thread(std::uint32_t rate, std::uint64_t initial_wait_ns, AudioChannels channels,
                      std::shared_ptr<std::atomic<bool>> stop) {
  const AudioThreadRegistration registration = register_audio_thread();
  EngineClock& clock = system_engine_clock();
  AudioRenderState state(rate, initial_wait_ns, std::move(channels), clock);
  AudioTimingStats stats;
  // The flag is read once per pass, so a stop takes effect after the current render and its wait.
  while (!stop->load()) {
    const std::uint64_t start = clock.now_ns();
    const std::uint64_t end = render_pass(state);
    // An end at or before the start counts as zero rather than wrapping to a huge duration.
    const std::uint64_t took = end > start ? end - start : 0;
    // The loop never moves `due_ns` itself; it relies on render_pass to set the next due time, and
    // without that it would render without pause.
    wait_until(clock, state.due_ns);
    const std::uint64_t woke = clock.now_ns();
    (void)record_audio_timing(stats, took / kNanosPerSecond, static_cast<std::uint32_t>(took % kNanosPerSecond),
                              woke > state.due_ns ? woke - state.due_ns : 0);
  }
  revert_audio_thread(registration);
}

}  // namespace

void run_effects_worker(RtReceiver<WorkerMessage> messages, RtSender<AudioCommand> answers) {
  namespace wm = worker_message;
  namespace ac = audio_command;
  // The message lives for one turn of the loop, so whatever is left in it is freed on this thread.
  while (auto message = messages.recv()) {
    std::visit(base::Overload{
                   [&](wm::BuildEffects& m) {
                     std::vector<BuiltProcessor> built;
                     for (auto& [instance, effect] : m.effects) {
                       // An effect without a processor is left out of the answer, and if none
                       // could be built no answer is sent.
                       if (EffectProcessorPtr p = build_effect_processor(effect, m.rate)) {
                         built.push_back(BuiltProcessor{instance, effect, std::move(p)});
                       }
                     }
                     if (!built.empty()) (void)answers.send(ac::EffectsBuilt{std::move(built), m.key});
                   },
                   [&](wm::BuildResampler& m) {
                     if (ResamplerPtr r = make_resampler(m.input_rate, m.mixer_rate)) {
                       (void)answers.send(ac::ResamplerReady{std::move(r)});
                     } else {
                       (void)answers.send(ac::ResamplerFailed{m.input_rate});
                     }
                   },
                   [&](wm::BuildSpareStates& m) {
                     for (std::uint64_t i = 0; i < m.count; ++i) {
                       (void)answers.send(ac::SpareSourceState{new_mixer_source(m.rate)});
                     }
                   },
                   [](auto&) {},  // a release: what it carries goes with the message
               },
               *message);
  }
}

AudioThreads::~AudioThreads() {
  if (stop) stop->store(true);
  // The worker must be joined second: its loop runs until the sender held by the audio thread is
  // gone, so the other order would wait forever.
  if (audio.joinable()) audio.join();
  // The audio thread's ends are gone with its state, so the worker's channel closes.
  if (worker.joinable()) worker.join();
}

EngineResult<std::unique_ptr<AudioThreads>> start_audio_thread(std::uint32_t rate, std::uint64_t initial_wait_ns) {
  auto [command_tx, command_rx] = rt_channel<AudioCommand>(kAudioCommandRoom);
  auto [block_tx, block_rx] = rt_channel<MixBlock>(kBlockChannelRoom);
  auto [return_tx, return_rx] = rt_channel<MixBlock>(kBlockChannelRoom * 2);
  auto [worker_tx, worker_rx] = rt_channel<WorkerMessage>(kWorkerChannelRoom);
  auto threads = std::make_unique<AudioThreads>();
  // Copied, not moved, because the worker needs a command sender of its own below.
  threads->commands = command_tx;
  threads->blocks = std::move(block_rx);
  threads->block_returns = std::move(return_tx);
  threads->stop = std::make_shared<std::atomic<bool>>(false);
  try {
    threads->worker = async::start_thread("corvalith-afx-bg",
                                          [rx = std::move(worker_rx), tx = command_tx]() mutable {
                                            run_effects_worker(std::move(rx), std::move(tx));
                                          });
    AudioChannels channels{std::move(command_rx), std::move(return_rx), std::move(block_tx), std::move(worker_tx)};
    threads->audio = async::start_thread(
        "corvalith-audio", [rate, initial_wait_ns, ch = std::move(channels), stop = threads->stop]() mutable {
          run_audio_thread(rate, initial_wait_ns, std::move(ch), stop);
        });
  } catch (const std::system_error& e) {
    // If the second thread fails to start, returning destroys `threads`, which joins the worker
    // already running.
    return std::unexpected(message_error(e.what()));
  }
  return threads;
}

}  // namespace corvalith::ziroraraz
