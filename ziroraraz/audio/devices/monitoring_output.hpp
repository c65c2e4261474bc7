// The monitoring output: the user's speakers, opened on the thread
// "corvalith-monitor", fed from the speaker ring that the audio thread fills through
// the monitoring feed. The thread keeps trying while the speakers are missing and
// records which speakers it plays on, so that loopbacks of them stay out of the mix.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <thread>

#include "ziroraraz/audio/devices/monitor_feed.hpp"

namespace corvalith::ziroraraz {

struct MonitoringOutput {
  MonitorFeed feed;  // hand this to the audio thread with SetMonitoring
  std::thread thread;
  ~MonitoringOutput();  // stops the speakers and the feed
};

struct MonitoringError {
  std::string text;
};
[[nodiscard]] inline const std::string& to_text(const MonitoringError& e) { return e.text; }

// `speakers`: the sink to play on, empty for the system's default.
[[nodiscard]] std::expected<std::unique_ptr<MonitoringOutput>, MonitoringError> open_monitoring_output(
    const std::string& speakers, std::uint32_t mix_rate);

}  // namespace corvalith::ziroraraz
