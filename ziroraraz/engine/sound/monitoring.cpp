// Sound monitoring on the user's speakers: the speakers open on their own thread,
// the mixer is told of the new feed before the old monitoring is let go, and the old
// one ends outside the engine's locks.
#include "ziroraraz/audio/devices/monitoring_output.hpp"
#include "ziroraraz/audio/thread/audio_thread.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {

std::expected<void, EngineError> MediaEngine::start_monitoring(bool on, const std::string& speakers) {
  std::unique_ptr<MonitoringOutput> next;
  audio_command::SetMonitoring command;
  if (on) {
    auto opened = open_monitoring_output(speakers, kMixRate);
    if (!opened) return std::unexpected(message_error(opened.error().text));
    next = std::move(*opened);
    command.feed = next->feed;
    if (next->feed.device) {
      command.device_id = monitor_device_name(*next->feed.device);
      command.device_changes = next->feed.device->changes.load();
    }
  }
  {
    std::lock_guard guard(shared_->lock);
    if (shared_->send_audio) shared_->send_audio(std::move(command));
  }
  {
    std::lock_guard guard(monitor_lock_);
    std::swap(monitor_, next);
  }
  // The old speakers close here, with no lock held.
  next.reset();
  return {};
}

}  // namespace corvalith::ziroraraz
