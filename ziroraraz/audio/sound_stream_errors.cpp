/*
 * Turns a stream's error report into a log line and a small change of shared state that other code
 * can pick up. Inputs keep a text under a lock, while monitoring uses atomics and needs none.
 */
#include "ziroraraz/audio/sound_stream_errors.hpp"

#include <mutex>

#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kInputTarget{"ziroraraz::sound_in"};
constexpr base::LogTarget kMonitorTarget{"ziroraraz::monitor"};

}  // namespace

void on_input_stream_error(CaptureShared& shared, const SoundStreamError& error) {
  if (error.kind != SoundStreamTrouble::Lost) {
    base::log_debug(kInputTarget, "a sound input glitched e={}", error.text);
    return;
  }
  // Logged before the lock is taken, so the mutex is held only while the text is set.
  base::log_warn(kInputTarget, "a sound input stopped e={}", error.text);
  std::lock_guard guard(shared.error_lock.mutex);
  // A text already there stays, so a follow-up error can't hide the first cause.
  if (!shared.error) shared.error = "it stopped (" + error.text + ")";
}

void on_monitor_stream_error(MonitorStats& stats, const SoundStreamError& error) {
  switch (error.kind) {
    case SoundStreamTrouble::Rerouted:
      base::log_info(kMonitorTarget, "monitoring follows the new speakers e={}", error.text);
      stats.rerouted.store(true);
      return;
    case SoundStreamTrouble::Xrun:
      // Only counted, with no log line, however often it happens.
      stats.underruns.fetch_add(1);
      return;
    case SoundStreamTrouble::RealtimeRefused:
    case SoundStreamTrouble::Lost:
      base::log_warn(kMonitorTarget, "monitoring stopped: it's opened again e={}", error.text);
      stats.stopped.store(true);
      return;
  }
}

}  // namespace corvalith::ziroraraz
