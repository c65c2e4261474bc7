/*
 * Switching panic mode writes its state to the settings, then acts on speech and alerts, then
 * announces the result. The speech work runs under the speech gate; the alert queue is paused or
 * resumed only after the gate is released, and the live frame and the notice go out last, so the
 * page hears of the switch when its steps have run. The toggle only picks the opposite of the
 * stored flag and hands over to the setter.
 */
#include "engine/bus/notice.hpp"
#include "engine/chat/panic_mode.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/chat/panic.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/alerts/speech_queue.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

async::Task<std::vector<PlatformModes>> set_panic_mode(EngineRef engine, bool on) {
  const core::PanicConfig config = engine->settings().read([](const SettingsState& s) { return s.panic; });
  const core::PanicPlan plan = core::plan_panic_modes(config, {}, on);
  std::vector<PlatformModes> applied;

  {
    // The gate lasts to the end of this block, so both flags change and the waiting speech is
    // emptied while it is held.
    auto gating = engine->alerts().lock_speech_gate();
    auto gate = co_await std::move(gating);
    engine->settings().update([&](SettingsState& s) {
      s.panic_on = on;
      s.panic_paused_tts = plan.pause_tts;
    });
    // The speech waiting is dropped; without the pause the speech task resumes.
    if (plan.pause_tts) engine->chat_speech().update([](ChatSpeechQueue& q) { q.pending.clear(); });
    engine->chat_speech().wake();
  }

  // Pausing goes by the plan, resuming by the setting: with pause_alerts false, switching off
  // leaves a paused queue paused.
  if (on && plan.pause_alerts) {
    auto pausing = pause_alert_queue(*engine);
    (void)co_await std::move(pausing);
  } else if (!on && config.pause_alerts) {
    // Also when the streamer had paused the queue by hand before.
    auto resuming = resume_alert_queue(*engine);
    (void)co_await std::move(resuming);
  }

  json::Value data = json::Value::object();
  data["on"] = on;
  // The page gets the panic settings under "plan", not the computed plan.
  data["plan"] = json::to_value(config);
  engine->bus().publish_live(build_event_frame(std::nullopt, "panic", data));
  publish_notice(*engine, on ? Notice{.message = "Panic mode is on",
                                      .key = "panic",
                                      .detail = "Chat is locked down and alerts are paused.",
                                      .level = NoticeLevel::Warn}
                             : Notice{.message = "Panic mode is off",
                                      .key = "panic",
                                      .detail = "Chat and alerts are back to normal.",
                                      .level = NoticeLevel::Info});
  co_return applied;
}

async::Task<void> toggle_panic_mode(EngineRef engine) {
  const bool on = engine->settings().read([](const SettingsState& s) { return s.panic_on; });
  auto setting = set_panic_mode(std::move(engine), !on);
  (void)co_await std::move(setting);
}

}  // namespace corvalith::engine
