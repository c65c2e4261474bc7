// The audio strip checks of the live watch: talking into a muted or
// turned-down mic, a mic that sends nothing, and a voice too quiet.
#include <algorithm>
#include <cmath>

#include "core/show/live_watch.hpp"

namespace corvalith::core {
namespace {

// Strips are told apart by name, so the strip being checked never counts as its own substitute.
// The other mic must be passing sound at this moment: unmuted, above -60 dB volume, ungated and
// peaking above -40.
bool another_mic_live(const LiveWatchSample& sample, const MicStrip& strip) {
  for (const auto& s : sample.strips) {
    if (s.name != strip.name && !s.muted && s.volume_db > -60.0F && !s.gated && s.peak > -40.0F) return true;
  }
  return false;
}

// Returns the alert that should stand after this tick, or nothing. The voice and quiet counts in
// st give it a delay both ways: two voice ticks raise it, five quiet ones in a row end it.
std::optional<LiveAlert> muted_check(LiveWatchState& state, MicStripState& st, const LiveWatchSample& sample,
                                     const MicStrip& strip, const std::string& id, bool blocked, bool other_live,
                                     bool was_active) {
  bool eligible = blocked && !strip.gated && !other_live && !sample.quiet_scene && !state.silenced.contains(id);
  // Both counts restart here, so voice heard before the interruption does not help to raise an
  // alert after it.
  if (!eligible) {
    st.voice_ticks = 0;
    st.quiet_ticks = 0;
    return std::nullopt;
  }
  bool give = false;
  // Exactly -38 is still quiet.
  if (strip.input_peak <= -38.0F) {
    ++st.quiet_ticks;
    if (was_active) {
      // A standing alert outlasts four quiet ticks.
      give = st.quiet_ticks < 5;
    } else {
      // Without a standing alert the two voice ticks must be consecutive: voice, quiet, voice
      // leaves the count at 1.
      st.voice_ticks = 0;
    }
  } else {
    ++st.voice_ticks;
    st.quiet_ticks = 0;
    if (was_active) {
      give = true;
    } else if (st.voice_ticks >= 2) {
      // The first comparison keeps the unsigned subtraction from wrapping when the clock reads
      // earlier than the snooze. With whole milliseconds the alert may return 600000 ms after it,
      // not at 599999.
      give = !st.snooze_at || (sample.now_ms > *st.snooze_at && sample.now_ms - *st.snooze_at > 599999);
    }
  }
  if (!give) return std::nullopt;
  LiveAlert a;
  a.id = id;
  a.level = LiveAlertLevel::Warn;
  a.message = strip.muted ? "You're talking but " + strip.name + " is muted."
                          : "You're talking but " + strip.name + " is turned all the way down.";
  a.detail = "Nobody hears you. Unmute it, or you're using another mic on purpose.";
  // Unmuting would not help a strip that is only turned down, so that case carries no source or
  // action.
  if (strip.muted) {
    a.source = strip.name;
    a.action = LiveAlertAction::Unmute;
  }
  a.dismiss = LiveAlertDismiss::MutedOnPurpose;
  return a;
}

// Tracks one stretch of silence through silence_pending and silence_since. The alert comes once
// the stretch is long enough and then stays until sound ends the stretch.
std::optional<LiveAlert> silent_check(LiveWatchState& state, MicStripState& st, const LiveWatchConfig& config,
                                      const LiveWatchSample& sample, const MicStrip& strip, const std::string& id,
                                      bool level_rules, bool other_live) {
  // Leaving here forgets the stretch, so the wait begins again from zero when the rules next
  // apply.
  if (!level_rules || config.mic_silent_s == 0 || strip.listed || other_live) {
    st.silence_pending = false;
    st.sound_ticks = 0;
    return std::nullopt;
  }
  // Levels above -90 and up to -80 neither start nor end a silence. They do reset the sound count,
  // so the three ticks that end it must follow each other.
  st.sound_ticks = strip.input_peak > -80.0F ? st.sound_ticks + 1 : 0;
  if (!st.silence_pending && strip.input_peak <= -90.0F) {
    st.silence_pending = true;
    st.silence_since = sample.now_ms;
  }
  if (st.sound_ticks > 2) st.silence_pending = false;
  bool give;
  if (state.active.contains(id)) {
    // A standing alert does not look at the time again.
    give = st.silence_pending;
  } else {
    // A clock that went backwards counts as no silence yet. A setting of 120 alerts after 120
    // whole seconds; one below 30 still waits 30.
    std::uint64_t silent = sample.now_ms > st.silence_since ? sample.now_ms - st.silence_since : 0;
    give = st.silence_pending && silent / 1000 >= std::max<std::uint64_t>(config.mic_silent_s, 30);
  }
  if (!give) return std::nullopt;
  LiveAlert a;
  a.id = id;
  a.level = LiveAlertLevel::Error;
  a.message = "No sound from " + strip.name + ".";
  a.detail = "It sends nothing at all: unplugged, switched off on the device, or taken by another app?";
  return a;
}

// Whether the last minute of levels says the voice is too quiet.
bool window_says_quiet(const std::deque<LevelEntry>& window, bool active) {
  if (window.empty()) return false;
  // Under 45 seconds of history is too little to change the verdict, so the present one is kept.
  // The min turns a backwards clock into a span of 0 instead of a huge unsigned number.
  if (window.back().at - std::min(window.back().at, window.front().at) < 45000) return active;
  if (window.size() < 12 && !active) return false;
  std::vector<float> voiced;
  std::size_t loud = 0;
  for (const auto& e : window) {
    // Entries without speech or with very low levels are left out, as pauses would pull the
    // percentile down. The loud count below takes every entry, speech or not.
    if (e.speech && e.peak > -54.0F && e.magnitude > -55.0F) voiced.push_back(e.peak);
    if (e.peak >= -24.0F) ++loud;
  }
  std::sort(voiced.begin(), voiced.end());
  float p75 = 0;
  if (!voiced.empty()) {
    std::size_t n = voiced.size();
    // Nearest rank of the 75th percentile: 8 values give 7 * 0.75 = 5.25, so index 5; 10 give
    // 6.75, so index 7.
    auto at = static_cast<std::size_t>(std::llround(static_cast<double>(n - 1) * 0.75));
    p75 = voiced[std::min(n - 1, at)];
  }
  // Ending the alert takes more than two loud entries or a percentile of at least -28. Raising it
  // needs no loud entry and at least eight voiced ones, so a borderline voice does not make it
  // flicker. Silence alone keeps it standing.
  if (active) {
    if (loud > 2) return false;
    return voiced.empty() || p75 < -28.0F;
  }
  return loud == 0 && voiced.size() > 7 && p75 < -28.0F;
}

}  // namespace

void check_mic_strip(LiveWatchState& state, const LiveWatchConfig& config, const LiveWatchSample& sample,
                     const MicStrip& strip, std::vector<LiveAlert>& out) {
  MicStripState st;
  // The strip's state is taken out of the map and put back on the last line. A return added in
  // between would lose its counts, snooze and window.
  if (auto node = state.strip_states.extract(strip.name)) st = std::move(node.mapped());
  const std::string muted_id = "mic:muted:" + strip.name;
  const std::string silent_id = "mic:silent:" + strip.name;
  const std::string quiet_id = "mic:quiet:" + strip.name;
  const std::uint64_t now = sample.now_ms;

  bool blocked = strip.muted || strip.volume_db <= -60.0F;
  bool level_rules = !blocked && !strip.gated;
  bool other_live = another_mic_live(sample, strip);
  // Read before apply_alert, which can change the active set; the comparison below needs both the
  // earlier and the later answer.
  bool was_active = state.active.contains(muted_id);

  apply_alert(state, out, muted_id, muted_check(state, st, sample, strip, muted_id, blocked, other_live, was_active),
              strip.name + " is on.");
  if (was_active && !state.active.contains(muted_id)) {
    // Gone by itself while still muted: not again for ten minutes.
    st.snooze_at = blocked ? std::optional<std::uint64_t>(now) : std::nullopt;
  } else if (!blocked) {
    // An unblocked strip loses its snooze, so muting it again can warn after two voice ticks.
    st.snooze_at.reset();
  }

  apply_alert(state, out, silent_id, silent_check(state, st, config, sample, strip, silent_id, level_rules, other_live),
              strip.name + " hears you again.");

  // Blocked and gated ticks add nothing, so the window holds levels only from times the strip was
  // open.
  if (level_rules) st.window.push_back({now, strip.peak, strip.magnitude, strip.speech});
  while (!st.window.empty() && now > st.window.front().at && now - st.window.front().at > 60000) st.window.pop_front();
  st.gated_ticks = strip.gated ? st.gated_ticks + 1 : 0;
  bool decide = true;
  bool quiet = false;
  if (blocked) {
    st.window.clear();
  } else if (strip.gated) {
    // A gate closed for up to 14 ticks is taken as a pause in speech and keeps the window; the
    // 15th clears it and lets the alert go.
    if (st.gated_ticks > 14) {
      st.window.clear();
    } else {
      decide = false;  // a standing alert waits out the gate
    }
  } else if (other_live || sample.quiet_scene || state.silenced.contains(quiet_id)) {
    // After this the window needs 45 seconds of new levels before it can raise the alert.
    st.window.clear();
  } else {
    quiet = window_says_quiet(st.window, state.active.contains(quiet_id));
  }
  // When undecided, apply_alert is not called at all; calling it with an empty alert would count
  // as the voice being fine.
  if (decide) {
    std::optional<LiveAlert> alert;
    if (quiet) {
      LiveAlert a;
      a.id = quiet_id;
      a.level = LiveAlertLevel::Warn;
      a.message = strip.name + " sounds quiet.";
      a.detail = "No gain was changed. Tap +6 dB to boost it, or move closer to the mic.";
      a.source = strip.name;
      a.action = LiveAlertAction::GainUp;
      a.dismiss = LiveAlertDismiss::QuietOk;
      alert = std::move(a);
    }
    apply_alert(state, out, quiet_id, std::move(alert), "Your voice is loud enough now.");
  }
  state.strip_states[strip.name] = std::move(st);
}

}  // namespace corvalith::core
