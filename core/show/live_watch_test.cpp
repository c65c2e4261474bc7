/*
 * Drives the live watch's rules tick by tick with hand-made samples on an invented clock and
 * checks which alerts come out. A Watch carries its state from one tick to the next, so calls run
 * in rising time and a result depends on the ticks before it; a fresh Watch starts with no memory.
 * Small builders fill in one kind of measurement and leave the rest empty. Many checks sit on both
 * sides of a limit: the last tick that stays silent and the first that speaks. The first tests
 * cover the readings, the scene and the standing alerts, the later ones the audio strips.
 */
#include "core/show/live_watch.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

struct Watch {
  LiveWatchState state;
  LiveWatchConfig config;
  // Feeds the kept state and config back in, so a test may change either between two ticks.
  std::vector<LiveAlert> tick(LiveWatchSample s) { return evaluate_live_watch(state, config, s); }
};

LiveWatchSample at(std::uint64_t now) {
  LiveWatchSample s;
  s.now_ms = now;
  return s;
}

LiveWatchSample with_mic(std::uint64_t now, std::string name, float peak) {
  auto s = at(now);
  s.mics.push_back({std::move(name), peak});
  return s;
}

LiveWatchSample with_camera(std::uint64_t now, bool black, std::uint64_t sig) {
  auto s = at(now);
  s.cameras.push_back({"Cam", black, sig});
  return s;
}

TEST(LiveWatch, SilentListedMic) {
  Watch w;
  EXPECT_TRUE(w.tick(with_mic(0, "Desk mic", -70)).empty());
  EXPECT_TRUE(w.tick(with_mic(119999, "Desk mic", -60)).empty());  // exactly -60 dB is not heard
  // No sound was ever heard, so the wait runs from the first tick: 120000 - 0 ms reaches the
  // default 120 s.
  auto raised = w.tick(with_mic(120000, "Desk mic", -70));
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].id, "mic:Desk mic");
  EXPECT_EQ(raised[0].message, "Desk mic has no sound (2 min)");
  EXPECT_EQ(raised[0].detail, "Is it unplugged, or muted on the device?");
  EXPECT_EQ(raised[0].level, LiveAlertLevel::Error);
  EXPECT_TRUE(w.tick(with_mic(190000, "Desk mic", -70)).empty());  // stands, not repeated
  auto back = w.tick(with_mic(191000, "Desk mic", -50));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].cleared);
  EXPECT_EQ(back[0].message, "Desk mic hears you again.");
  // The withdrawal keeps the level the alert was raised with, but carries no detail.
  EXPECT_EQ(back[0].level, LiveAlertLevel::Error);
  EXPECT_FALSE(back[0].detail);
}

TEST(LiveWatch, CamerasBlackAndFrozen) {
  Watch w;
  EXPECT_TRUE(w.tick(with_camera(0, false, 7)).empty());
  // Signature 7 has stood since 0, which makes the default 30 s.
  auto frozen = w.tick(with_camera(30000, false, 7));
  ASSERT_EQ(frozen.size(), 1u);
  EXPECT_EQ(frozen[0].id, "camera:Cam:frozen");
  EXPECT_EQ(frozen[0].message, "Cam looks frozen (30 s)");
  EXPECT_EQ(frozen[0].level, LiveAlertLevel::Warn);
  // Turning black: never frozen while black, and the black timer starts now.
  auto black = w.tick(with_camera(31000, true, 7));
  ASSERT_EQ(black.size(), 1u);
  EXPECT_EQ(black[0].message, "Cam is moving again.");
  EXPECT_TRUE(black[0].cleared);
  // Black since 31000, not since the first tick: 10 s are full at 41000.
  auto raised = w.tick(with_camera(41000, true, 7));
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].id, "camera:Cam:black");
  EXPECT_EQ(raised[0].message, "Cam is black (10 s)");

  Watch moving;
  // The time doubles as the signature, so the picture changes on each tick and the frozen timer
  // keeps restarting, even over twice the threshold.
  for (std::uint64_t t = 0; t <= 60000; t += 1000) EXPECT_TRUE(moving.tick(with_camera(t, false, t)).empty());
}

TEST(LiveWatch, DestinationsForgettingAndThresholds) {
  Watch w;
  auto dest = [](std::uint64_t now, bool up) {
    auto s = at(now);
    s.destinations.push_back({"YouTube", up});
    return s;
  };
  EXPECT_TRUE(w.tick(dest(5000, false)).empty());  // never up: counted from first seen
  // Counted from 5000, the 30 s are full at 35000.
  auto down = w.tick(dest(35000, false));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].message, "YouTube isn't getting your stream (30 s)");
  // No longer measured: withdrawn, as a warning.
  auto gone = w.tick(at(36000));
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].id, "destination:YouTube");
  EXPECT_EQ(gone[0].message, "That's no longer watched.");
  EXPECT_EQ(gone[0].level, LiveAlertLevel::Warn);
  // The memory goes with the alert, so a destination that returns starts a new wait.
  EXPECT_TRUE(w.state.destination_ok_at.empty());

  Watch off;
  off.tick(with_mic(0, "Mic", -90));
  ASSERT_EQ(off.tick(with_mic(120000, "Mic", -90)).size(), 1u);
  // Turning a threshold to 0 while its alert stands must withdraw the alert on the next tick, not
  // leave it on the page.
  off.config.mic_silent_s = 0;
  auto cleared = off.tick(with_mic(121000, "Mic", -90));
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_TRUE(cleared[0].cleared);
  off.config.on = false;
  off.config.mic_silent_s = 120;
  off.tick(with_mic(500000, "Mic", -90));
  // The mic was silent for 400 s against a threshold of 120 s, yet the main switch overrides it.
  EXPECT_TRUE(off.tick(with_mic(900000, "Mic", -90)).empty());
  EXPECT_TRUE(off.state.active.empty());
}

TEST(LiveWatch, NamesAreCaseSensitive) {
  Watch w;
  auto s = at(0);
  s.mics = {{"Mic", -90}, {"mic", -90}};
  w.tick(s);
  s.now_ms = 120000;
  EXPECT_EQ(w.tick(s).size(), 2u);
  // The ids come in the set's byte order, where a capital M sorts before a small m.
  EXPECT_EQ(active_alert_ids(w.state), (std::vector<std::string>{"mic:Mic", "mic:mic"}));
}

TEST(LiveWatch, EmptyScene) {
  Watch w;
  auto scene = [](std::uint64_t now, bool empty, bool black) {
    auto s = at(now);
    s.scene = "Main";
    s.scene_empty = empty;
    s.picture_black = black;
    return s;
  };
  EXPECT_TRUE(w.tick(scene(0, true, false)).empty());
  EXPECT_TRUE(w.tick(scene(4999, true, false)).empty());
  // Empty since 0: 4999 ms is too short, 5000 ms raises. LiveWatchConfig has no member for this
  // wait.
  auto raised = w.tick(scene(5000, true, false));
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].message, "\"Main\" has no picture: viewers see black.");
  EXPECT_EQ(raised[0].source, "Main");
  EXPECT_EQ(raised[0].action, LiveAlertAction::PickScene);
  // No verdict this tick: the alert stands.
  EXPECT_TRUE(w.tick(at(6000)).empty());
  // The scene is still empty here; picture_black alone ends the alert and drops the timer.
  auto cleared = w.tick(scene(7000, true, true));
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0].message, "Your scene has a picture again.");
  EXPECT_FALSE(w.state.scene_timer);
}

TEST(LiveWatch, ResetSilenceAndFrameForm) {
  Watch w;
  w.tick(with_mic(0, "Mic", -90));
  w.tick(with_mic(120000, "Mic", -90));
  std::vector<LiveAlert> out;
  // A camera's id is refused and adds nothing to `out`, so the single entry below comes from the
  // mic.
  EXPECT_FALSE(silence_live_alert(w.state, "camera:Cam:black", out));
  EXPECT_TRUE(silence_live_alert(w.state, "mic:Mic", out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, "Silenced for this stream.");
  EXPECT_TRUE(w.state.silenced.contains("mic:Mic"));

  Watch r;
  r.tick(with_mic(0, "Mic", -90));
  r.tick(with_mic(120000, "Mic", -90));
  auto withdrawn = reset_live_watch(r.state);
  ASSERT_EQ(withdrawn.size(), 1u);
  EXPECT_EQ(withdrawn[0].message, "That's no longer watched.");
  EXPECT_TRUE(r.state.active.empty());
  EXPECT_TRUE(r.state.mic_last_heard.empty());

  // Members without a value are left out of the text, while `cleared` is written even when false,
  // as the full alert below shows.
  EXPECT_EQ(json::to_text(cleared_alert("mic:x", "ok")),
            R"({"id":"mic:x","level":"warn","message":"ok","cleared":true})");
  LiveAlert full{"mic:quiet:A", LiveAlertLevel::Warn, "m", "d", false, "A", LiveAlertAction::GainUp,
                 LiveAlertDismiss::QuietOk};
  EXPECT_EQ(json::to_text(full),
            R"({"id":"mic:quiet:A","level":"warn","message":"m","detail":"d","cleared":false,"source":"A","action":"gain_up","dismiss":"quiet_ok"})");
}

// Mic strips.

MicStrip strip(float input_peak, bool muted = true, float volume = 0) {
  MicStrip s;
  s.name = "Desk mic";
  s.input_peak = input_peak;
  // A muted strip has no level after the mute but keeps its input level; that gap is how talking
  // while muted shows.
  s.peak = muted ? -100 : input_peak;
  s.magnitude = s.peak - 3;
  s.muted = muted;
  s.volume_db = volume;
  return s;
}

LiveWatchSample with_strips(std::uint64_t now, std::vector<MicStrip> strips, bool quiet_scene = false) {
  auto s = at(now);
  s.strips = std::move(strips);
  s.quiet_scene = quiet_scene;
  return s;
}

// For the muted check an input at -20 dB is talking and one at -50 dB is not.
constexpr float kVoice = -20, kHush = -50;

TEST(MicStrip, TalkingWhileMuted) {
  Watch w;
  EXPECT_TRUE(w.tick(with_strips(1000, {strip(kVoice)})).empty());
  // One quiet tick starts the count again: voice at 1000 and 3000 does not add up, voice at 3000
  // and 4000 does.
  EXPECT_TRUE(w.tick(with_strips(2000, {strip(kHush)})).empty());
  EXPECT_TRUE(w.tick(with_strips(3000, {strip(kVoice)})).empty());
  auto raised = w.tick(with_strips(4000, {strip(kVoice)}));
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].message, "You're talking but Desk mic is muted.");
  EXPECT_EQ(raised[0].action, LiveAlertAction::Unmute);
  EXPECT_EQ(raised[0].dismiss, LiveAlertDismiss::MutedOnPurpose);
  // Four quiet ticks, 5000 to 8000, leave the alert standing; the fifth, at 9000, withdraws it.
  for (std::uint64_t t = 5000; t < 9000; t += 1000) EXPECT_TRUE(w.tick(with_strips(t, {strip(kHush)})).empty());
  auto gone = w.tick(with_strips(9000, {strip(kHush)}));
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].message, "Desk mic is on.");
  // Snoozed for ten minutes.
  EXPECT_TRUE(w.tick(with_strips(10000, {strip(kVoice)})).empty());
  // This is the second voice tick in a row and would raise without the snooze, which began at 9000
  // because the strip was still muted when its alert went.
  EXPECT_TRUE(w.tick(with_strips(11000, {strip(kVoice)})).empty());
  EXPECT_TRUE(w.tick(with_strips(608000, {strip(kVoice)})).empty());
  // The snooze ends 600000 ms after 9000, at 609000. Voice heard during it still counts, so one
  // tick is enough now.
  EXPECT_EQ(w.tick(with_strips(609001, {strip(kVoice)})).size(), 1u);
}

TEST(MicStrip, MutedCheckStandsDown) {
  MicStrip other = strip(-30, false);
  other.name = "Cam mic";
  other.peak = -30;
  Watch busy;
  // Another open mic at -30 dB already carries sound to the stream, so the muted one is not
  // reported.
  for (std::uint64_t t = 1000; t <= 5000; t += 1000) EXPECT_TRUE(busy.tick(with_strips(t, {strip(kVoice), other})).empty());
  Watch quiet_scene;
  for (std::uint64_t t = 1000; t <= 5000; t += 1000) {
    EXPECT_TRUE(quiet_scene.tick(with_strips(t, {strip(kVoice)}, true)).empty());
  }
  // The fader at -60 dB counts as turned down, -59.9 dB does not.
  Watch down;
  down.tick(with_strips(1000, {strip(kVoice, false, -60)}));
  auto raised = down.tick(with_strips(2000, {strip(kVoice, false, -60)}));
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised[0].message, "You're talking but Desk mic is turned all the way down.");
  // The strip is not muted, so there is no Unmute to offer.
  EXPECT_FALSE(raised[0].action);
  Watch up;
  up.tick(with_strips(1000, {strip(kVoice, false, -59.9F)}));
  EXPECT_TRUE(up.tick(with_strips(2000, {strip(kVoice, false, -59.9F)})).empty());
}

TEST(MicStrip, NoSignalAtAll) {
  Watch w;
  // The strip's silence check does not raise at these 10 s; with this setting it waits until 30 s
  // have passed.
  w.config.mic_silent_s = 10;
  MicStrip dead = strip(-95, false);
  for (std::uint64_t t = 0; t < 30000; t += 1000) EXPECT_TRUE(w.tick(with_strips(t, {dead})).empty()) << t;
  auto raised = w.tick(with_strips(30000, {dead}));
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].message, "No sound from Desk mic.");
  EXPECT_EQ(raised[0].level, LiveAlertLevel::Error);
  // Two ticks of sound keep the silence pending; the third ends it.
  MicStrip alive = strip(-70, false);
  // -70 dB counts as sound for this check, although the listed mic's reading at -70 dB in
  // SilentListedMic counts as silence.
  EXPECT_TRUE(w.tick(with_strips(31000, {alive})).empty());
  EXPECT_TRUE(w.tick(with_strips(32000, {alive})).empty());
  auto back = w.tick(with_strips(33000, {alive}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].message, "Desk mic hears you again.");

  Watch listed;
  dead.listed = true;
  for (std::uint64_t t = 0; t <= 60000; t += 1000) {
    for (const auto& a : listed.tick(with_strips(t, {dead}))) EXPECT_NE(a.id, "mic:silent:Desk mic");
  }
}

// An open strip with speech detected, which keeps the muted check out of the quiet-voice tests.
MicStrip speaking(float peak, bool gated = false) {
  MicStrip s = strip(peak, false);
  s.speech = true;
  s.gated = gated;
  return s;
}

TEST(MicStrip, QuietVoice) {
  Watch w;
  // Less than 45 s of levels never raises.
  for (std::uint64_t t = 0; t < 45000; t += 4000) EXPECT_TRUE(w.tick(with_strips(t, {speaking(-35)})).empty()) << t;
  // The loop left 12 entries spanning 44 s, enough entries but too short a span; this tick makes
  // it 45 s.
  auto raised = w.tick(with_strips(45000, {speaking(-35)}));
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].message, "Desk mic sounds quiet.");
  EXPECT_EQ(raised[0].action, LiveAlertAction::GainUp);
  // A standing alert survives a gated stretch of 14 ticks and goes on the 15th.
  std::uint64_t t = 46000;
  for (int i = 0; i < 14; ++i, t += 1000) EXPECT_TRUE(w.tick(with_strips(t, {speaking(-35, true)})).empty()) << i;
  auto gated_out = w.tick(with_strips(t, {speaking(-35, true)}));
  ASSERT_EQ(gated_out.size(), 1u);
  EXPECT_EQ(gated_out[0].message, "Your voice is loud enough now.");

  Watch loud;
  for (std::uint64_t s = 0; s <= 45000; s += 4000) loud.tick(with_strips(s, {speaking(-35)}));
  // The loop ends at 44000, so this tick brings the span to 48 s with 13 entries, and the alert is
  // raised.
  loud.tick(with_strips(48000, {speaking(-35)}));
  ASSERT_TRUE(loud.state.active.contains("mic:quiet:Desk mic"));
  EXPECT_TRUE(loud.tick(with_strips(50000, {speaking(-20)})).empty());
  EXPECT_TRUE(loud.tick(with_strips(51000, {speaking(-20)})).empty());
  // The window still holds the quiet entries of the last minute; three loud ones withdraw the
  // alert without waiting for those to age out.
  auto cleared = loud.tick(with_strips(52000, {speaking(-20)}));  // the third loud entry
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_TRUE(cleared[0].cleared);

  Watch sparse;  // 45 s of window but fewer than 12 entries
  // Ticks 10 s apart give 6 entries over 50 s: the span is long enough, the count is not.
  for (std::uint64_t s = 0; s <= 50000; s += 10000) EXPECT_TRUE(sparse.tick(with_strips(s, {speaking(-35)})).empty());
}

}  // namespace
}  // namespace corvalith::core
