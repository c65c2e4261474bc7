/*
 * Runs panic mode on a test engine and looks at its effects from outside: the alert queue's paused
 * flag, the stored flags, the speech queue and the frames on the live bus. One test goes through a
 * full on and off cycle, the other covers switching off when the queue was paused by hand.
 */
#include "engine/chat/panic_mode.hpp"

#include <gtest/gtest.h>

#include "base/async/broadcast.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/alerts/speech_queue.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class PanicMode : public testing::EngineTest {
 protected:
  bool queue_paused() { return run(alert_queue_view(*engine_)).paused; }
  std::string next_frame(LiveReceiver& rx) {
    auto got = run(rx.recv());
    return got ? **got : std::string("(none)");
  }
};

TEST_F(PanicMode, OnPausesAlertsEmptiesSpeechAndTellsThePageOffLetsThemRunAgain) {
  engine_->chat_speech().update([](ChatSpeechQueue& q) { q.pending.push_back({"chat-tts-1", "hi", {}, {}, 0}); });
  auto rx = engine_->bus().subscribe_live();
  run(toggle_panic_mode(engine_));
  EXPECT_TRUE(queue_paused());
  EXPECT_TRUE(engine_->settings().read([](const SettingsState& s) { return s.panic_on && s.panic_paused_tts; }));
  EXPECT_TRUE(engine_->chat_speech().update([](ChatSpeechQueue& q) { return q.pending.empty(); }));
  std::string frame;  // the queue's own frames come first
  // Up to five frames are read to find the panic frame, so the test doesn't depend on how many the
  // queue sends.
  for (int i = 0; i < 5 && frame.find(R"("type":"panic")") == std::string::npos; ++i) frame = next_frame(rx);
  EXPECT_NE(frame.find(R"("on":true)"), std::string::npos) << frame;
  // The hotkey is part of the panic settings, which the frame carries as its plan.
  EXPECT_NE(frame.find(R"("hotkey":"Ctrl+Alt+Shift+P")"), std::string::npos) << frame;
  // The notice is published right after the panic frame, so it must be the very next one.
  const std::string notice = next_frame(rx);
  EXPECT_NE(notice.find(R"("message":"Panic mode is on")"), std::string::npos) << notice;
  EXPECT_NE(notice.find(R"("level":"warn")"), std::string::npos) << notice;

  run(toggle_panic_mode(engine_));
  EXPECT_FALSE(queue_paused());
  EXPECT_FALSE(engine_->settings().read([](const SettingsState& s) { return s.panic_on || s.panic_paused_tts; }));
}

TEST_F(PanicMode, OffResumesAQueuePausedByHandOnlyWhenThePanicSettingsPauseAlerts) {
  // Panic mode is off in both rounds, so this also shows that switching off again still runs its
  // steps. With false the queue stays paused, with true it resumes.
  for (const bool pause_alerts : {false, true}) {
    engine_->settings().update([&](SettingsState& s) { s.panic.pause_alerts = pause_alerts; });
    (void)run(pause_alert_queue(*engine_));
    (void)run(set_panic_mode(engine_, false));
    EXPECT_EQ(queue_paused(), !pause_alerts) << pause_alerts;
  }
}

}  // namespace
}  // namespace corvalith::engine
