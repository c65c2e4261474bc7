/*
 * Plays the monitoring ring on the user's speakers from a thread of its own.
 * open_monitoring_output sizes the ring, builds the feed that fills it and starts the thread;
 * run_monitoring then opens a playback stream and moves sound from ring to server one period at a
 * time. The feed's stop flag is shared by the owner and the thread's copy of the feed, and it ends
 * both the playing and the waiting.
 */
#include "ziroraraz/audio/devices/monitoring_output.hpp"

#include <chrono>
#include <thread>
#include <vector>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/audio/devices/pulse_sound.hpp"
#include "ziroraraz/audio/devices/sound_stream_errors.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::monitor"};
constexpr std::uint32_t kSpeakerRate = 48'000;
constexpr std::uint32_t kSpeakerChannels = 2;
constexpr std::uint32_t kPeriodFrames = 480;  // 10 ms
// Whole seconds would divide into steps of nothing: the wait is counted in milliseconds.
constexpr auto kRetry = std::chrono::milliseconds(2'000);
constexpr auto kRetryStep = kRetry / 20;
static_assert(kRetryStep.count() > 0, "a retry that doesn't wait spins a core");

void run_monitoring(MonitorFeed feed, std::shared_ptr<SpeakerRing> ring, std::string speakers) {
  std::vector<float> period(static_cast<std::size_t>(kPeriodFrames) * kSpeakerChannels);
  bool said_missing = false;
  while (!feed.stopped->load()) {
    // Looked up again on each attempt, so a default that changed in the meantime is followed. If
    // the lookup fails the name stays empty, and the stream opens on the server's default.
    std::string sink = speakers;
    if (sink.empty()) {
      if (auto d = pulse_default_sink()) sink = *d;
    }
    auto stream = PulseStream::open(PulseStream::Direction::Playback, sink, kSpeakerRate, kSpeakerChannels, kPeriodFrames);
    if (!stream) {
      if (!said_missing) {
        // Said at info level once in the thread's life; later failures go to debug so that
        // retrying every two seconds doesn't fill the log.
        base::log_info(kTarget, "monitoring speakers aren't connected yet; waiting for them");
        said_missing = true;
      } else {
        base::log_debug(kTarget, "monitoring speakers couldn't start yet; waiting to retry error={}", stream.error());
      }
      // 20 steps of 100 ms make the 2 s wait, and a stop is noticed within about one step.
      for (int i = 0; i < 20 && !feed.stopped->load(); ++i) std::this_thread::sleep_for(kRetryStep);
      continue;
    }
    set_monitor_device(*feed.device, sink.empty() ? std::nullopt : std::optional<std::string>(sink));
    MonitorStats stats;
    while (!feed.stopped->load()) {
      // The blocking write paces this loop, so the ring is drained at the speed the server takes
      // sound. Leaving it returns to the outer loop, which opens a new stream.
      speaker_callback(*ring, period);
      if (auto w = (*stream)->write(period); !w) on_monitor_stream_error(stats, {SoundStreamTrouble::Lost, w.error()});
      if (stats.stopped.exchange(false)) break;
    }
  }
}

}  // namespace

MonitoringOutput::~MonitoringOutput() {
  // The flag has to be set before the join, which would otherwise wait on a loop that doesn't end.
  if (feed.stopped) feed.stopped->store(true);
  if (thread.joinable()) thread.join();
}

std::expected<std::unique_ptr<MonitoringOutput>, MonitoringError> open_monitoring_output(const std::string& speakers,
                                                                                         std::uint32_t mix_rate) {
  if (mix_rate == 0) return std::unexpected(MonitoringError{"monitoring sample rate can't be 0"});
  const std::size_t capacity = static_cast<std::size_t>(kSpeakerRate) * kSpeakerChannels / 2;  // 500 ms
  // 2,880 samples, or 30 ms, gathered before playback starts.
  const std::size_t start_fill = static_cast<std::size_t>(kSpeakerRate) * kSpeakerChannels * 3 / 100;
  // 19,200 samples, or 100 ms, well inside the 500 ms capacity.
  const std::size_t max_fill = static_cast<std::size_t>(kSpeakerRate) * kSpeakerChannels / 5;
  auto ring = std::make_shared<SpeakerRing>(capacity, kSpeakerChannels, start_fill, max_fill);
  std::optional<MonitorFeed> feed = make_monitor_feed(mix_rate, ring, kSpeakerRate);
  if (!feed) return std::unexpected(MonitoringError{"monitoring resampler failed (the rates don't fit)"});
  auto out = std::make_unique<MonitoringOutput>();
  out->feed = *feed;
  try {
    // Feed, ring and name are captured by value, so the thread doesn't depend on this call's
    // locals. Success here means only that the thread started: missing speakers are waited for
    // there, not reported to the caller.
    out->thread = std::thread([f = *feed, ring, speakers] {
      async::name_current_thread("corvalith-monitor");
      run_monitoring(f, ring, speakers);
    });
  } catch (const std::system_error& e) {
    return std::unexpected(MonitoringError{e.what()});
  }
  return out;
}

}  // namespace corvalith::ziroraraz
