/*
 * Puts live alerts on the bus and withdraws the one the streamer silences. Both go through
 * publish_live_alerts, so a withdrawal reaches the page in the same form as an alert.
 */
#include "show/watch/live_alerts.hpp"

#include "base/json/json.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/health/live_watch_records.hpp"

namespace corvalith::show {

engine::FrameText live_alert_frame(const core::LiveAlert& alert) {
  return engine::build_event_frame(std::nullopt, "live_alert", json::to_value(alert));
}

void publish_live_alerts(const engine::Engine& engine, const std::vector<core::LiveAlert>& alerts) {
  for (const auto& alert : alerts) engine.bus().publish_live(live_alert_frame(alert));
}

bool silence_live_alert(const engine::Engine& engine, std::string_view id) {
  std::vector<core::LiveAlert> cleared;
  const bool accepted = engine.live_watch().issues.update(
      [&](core::LiveWatchState& state) { return core::silence_live_alert(state, id, cleared); });
  // The list stays empty when the rules withdrew nothing, and then no frame goes out.
  publish_live_alerts(engine, cleared);
  return accepted;
}

}  // namespace corvalith::show
