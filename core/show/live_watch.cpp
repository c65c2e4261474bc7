/*
 * Watches a live stream's microphones, cameras, destinations and scene, and reports only changes:
 * one alert when a problem has lasted long enough and one cleared alert when it ends. Each call of
 * evaluate_live_watch compares a sample with the times kept in LiveWatchState, whose active set
 * holds the ids of the standing alerts. The state must therefore be carried from sample to sample.
 * Anything that leaves the sample loses its times, and its standing alert is withdrawn. A reset
 * withdraws all standing alerts and starts afresh.
 */
#include "core/show/live_watch.hpp"

#include <fmt/format.h>

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(LiveAlertLevel, "warn", "error")
CORVALITH_JSON_ENUM_FORM(LiveAlertAction, "unmute", "gain_up", "pick_scene")
CORVALITH_JSON_ENUM_FORM(LiveAlertDismiss, "muted_on_purpose", "quiet_ok")

CORVALITH_JSON_RECORD_FORM(LiveAlert, "LiveAlert", json::field("id", &LiveAlert::id),
                           json::field("level", &LiveAlert::level), json::field("message", &LiveAlert::message),
                           json::field("detail", &LiveAlert::detail, json::kDefault | json::kSkipNone),
                           json::field("cleared", &LiveAlert::cleared),
                           json::field("source", &LiveAlert::source, json::kDefault | json::kSkipNone),
                           json::field("action", &LiveAlert::action, json::kDefault | json::kSkipNone),
                           json::field("dismiss", &LiveAlert::dismiss, json::kDefault | json::kSkipNone))

namespace {

constexpr std::string_view kNoLongerWatched = "That's no longer watched.";

// Gives 0 when the clock has gone back, where the unsigned subtraction would wrap and make every
// time limit look exceeded.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

// Drops the entries whose key is not the name of an item in the current sample. An item that comes
// back later then starts a new count instead of inheriting an old time.
template <class Map, class Names>
void forget_missing(Map& map, const Names& names) {
  std::erase_if(map, [&](const auto& entry) {
    for (const auto& n : names) {
      if (n.name == entry.first) return false;
    }
    return true;
  });
}

}  // namespace

LiveAlert cleared_alert(std::string id, std::string text) {
  LiveAlert a;
  a.id = std::move(id);
  a.message = std::move(text);
  a.level = LiveAlertLevel::Warn;
  a.cleared = true;
  return a;
}

// Compares the condition with the active set and adds to out only when the two differ. A problem
// that goes on is not repeated, so the duration in its message stays as it was when the alert was
// raised.
void raise_or_clear_alert(std::set<std::string>& active, std::vector<LiveAlert>& out, const std::string& id,
                          bool condition, LiveAlertLevel level, std::string message, std::string hint,
                          std::string cleared_text) {
  bool standing = active.contains(id);
  if (condition && !standing) {
    active.insert(id);
    LiveAlert a;
    a.id = id;
    a.level = level;
    a.message = std::move(message);
    a.detail = std::move(hint);
    out.push_back(std::move(a));
  } else if (!condition && standing) {
    active.erase(id);
    LiveAlert a = cleared_alert(id, std::move(cleared_text));
    a.level = level;  // a timed rule withdraws at its own level
    out.push_back(std::move(a));
  }
}

// The same change detection for an alert the caller has already built, with no alert meaning no
// problem. The id passed in is what gets remembered, so it must equal the alert's own id. Its
// cleared form has the warn level, whatever level was raised.
void apply_alert(LiveWatchState& state, std::vector<LiveAlert>& out, const std::string& id,
                 std::optional<LiveAlert> alert, std::string cleared_text) {
  bool standing = state.active.contains(id);
  if (alert && !standing) {
    state.active.insert(id);
    out.push_back(std::move(*alert));
  } else if (!alert && standing) {
    state.active.erase(id);
    out.push_back(cleared_alert(id, std::move(cleared_text)));
  }
}

std::vector<LiveAlert> evaluate_live_watch(LiveWatchState& state, const LiveWatchConfig& config,
                                           const LiveWatchSample& sample) {
  std::vector<LiveAlert> out;
  // Leaves the state alone, so alerts that stand at this point are withdrawn only by
  // reset_live_watch.
  if (!config.on) return out;
  const std::uint64_t now = sample.now_ms;

  for (const auto& mic : sample.mics) {
    // A microphone seen for the first time counts as heard now, so it gets the full time limit
    // before an alert. For a known one try_emplace keeps the stored time.
    auto [it, fresh] = state.mic_last_heard.try_emplace(mic.name, now);
    if (mic.peak > -60.0F) it->second = now;
    std::uint64_t silent = since(now, it->second);
    // A limit of 0 turns the rule off. Whole seconds are compared: with a limit of 120, a silence
    // of 119,999 ms is 119 and does not alert, while 120,000 ms does and reads as 2 min.
    bool condition = config.mic_silent_s != 0 && silent / 1000 >= config.mic_silent_s;
    raise_or_clear_alert(state.active, out, "mic:" + mic.name, condition, LiveAlertLevel::Error,
                         fmt::format("{} has no sound ({} min)", mic.name, silent / 60000),
                         "Is it unplugged, or muted on the device?", mic.name + " hears you again.");
  }

  for (const auto& cam : sample.cameras) {
    std::uint64_t black_from = now;
    if (cam.black) {
      // Only the first black sample stores a time; later ones read it back. A sample with a
      // picture removes it, so the next black spell counts from its own start.
      black_from = state.black_since.try_emplace(cam.name, now).first->second;
    } else {
      state.black_since.erase(cam.name);
    }
    std::uint64_t same_from = now;
    // While the signature stays equal, the time it was first seen is carried over. If it appears
    // at 1000 ms and is unchanged at 31,000 ms, the picture has been the same for 30 s. A new
    // signature starts again from now.
    if (auto it = state.camera_frames.find(cam.name); it != state.camera_frames.end() && it->second.first == cam.signature) {
      same_from = it->second.second;
    }
    state.camera_frames[cam.name] = {cam.signature, same_from};

    std::uint64_t black_s = since(now, black_from) / 1000;
    raise_or_clear_alert(state.active, out, "camera:" + cam.name + ":black",
                         config.camera_black_s != 0 && cam.black && black_s >= config.camera_black_s,
                         LiveAlertLevel::Error, fmt::format("{} is black ({} s)", cam.name, black_s),
                         "Is the lens covered, or is another app using the camera?", cam.name + " has a picture again.");
    std::uint64_t same_s = since(now, same_from) / 1000;
    // A black camera also sends the same picture over and over, so black is excluded here to keep
    // one fault from raising two alerts.
    raise_or_clear_alert(state.active, out, "camera:" + cam.name + ":frozen",
                         config.camera_frozen_s != 0 && !cam.black && same_s >= config.camera_frozen_s,
                         LiveAlertLevel::Warn, fmt::format("{} looks frozen ({} s)", cam.name, same_s),
                         "It shows the same picture, so it may have frozen. Reconnect or restart it.",
                         cam.name + " is moving again.");
  }

  for (const auto& dest : sample.destinations) {
    std::uint64_t ok_at = now;
    if (dest.up) {
      // The last good time is renewed on each sample that is up, so an outage is measured from the
      // last sample seen working. A destination that is down when first seen counts from now.
      state.destination_ok_at[dest.name] = now;
    } else {
      ok_at = state.destination_ok_at.try_emplace(dest.name, now).first->second;
    }
    std::uint64_t down_s = since(now, ok_at) / 1000;
    raise_or_clear_alert(state.active, out, "destination:" + dest.name,
                         config.destination_down_s != 0 && !dest.up && down_s >= config.destination_down_s,
                         LiveAlertLevel::Error, fmt::format("{} isn't getting your stream ({} s)", dest.name, down_s),
                         "Look at its state in Go live: it says why.", dest.name + " is getting your stream again.");
  }

  for (const auto& strip : sample.strips) check_mic_strip(state, config, sample, strip, out);
  // Comes after the strip checks, which take the same state.
  forget_missing(state.strip_states, sample.strips);

  if (sample.scene) {
    std::optional<LiveAlert> alert;
    if (sample.scene_empty && !sample.picture_black) {
      if (!state.scene_timer) {
        // The first empty sample only starts the timer. The alert needs a later sample at least 5
        // s on, which lets a short gap during a scene change pass.
        state.scene_timer = now;
      } else if (since(now, *state.scene_timer) >= 5000) {
        LiveAlert a;
        a.id = "scene:empty";
        a.level = LiveAlertLevel::Error;
        a.message = fmt::format("\"{}\" has no picture: viewers see black.", *sample.scene);
        a.detail = "Nothing visible is in the scene on air (a mic alone shows nothing). Switch to a scene with a camera or screen.";
        a.source = *sample.scene;
        a.action = LiveAlertAction::PickScene;
        alert = std::move(a);
      }
    } else {
      state.scene_timer.reset();
    }
    // Called on every sample with a scene: the alert is rebuilt while the problem lasts, which
    // keeps it standing, and its absence clears it.
    apply_alert(state, out, "scene:empty", std::move(alert), "Your scene has a picture again.");
  }

  forget_missing(state.mic_last_heard, sample.mics);
  forget_missing(state.camera_frames, sample.cameras);
  forget_missing(state.black_since, sample.cameras);
  forget_missing(state.destination_ok_at, sample.destinations);

  // Lists the ids that the current sample can still justify. They must be spelled exactly as where
  // the alerts are raised; an id missing here would be withdrawn in the same call that raised it.
  std::set<std::string> expected;
  for (const auto& m : sample.mics) expected.insert("mic:" + m.name);
  for (const auto& c : sample.cameras) {
    expected.insert("camera:" + c.name + ":black");
    expected.insert("camera:" + c.name + ":frozen");
  }
  for (const auto& d : sample.destinations) expected.insert("destination:" + d.name);
  for (const auto& s : sample.strips) {
    expected.insert("mic:muted:" + s.name);
    expected.insert("mic:quiet:" + s.name);
    expected.insert("mic:silent:" + s.name);
  }
  // A sample without a scene leaves the timer running, so a standing alert survives it instead of
  // being withdrawn and raised again.
  if (sample.scene || state.scene_timer) expected.insert("scene:empty");
  for (auto it = state.active.begin(); it != state.active.end();) {
    if (expected.contains(*it)) {
      ++it;
      continue;
    }
    out.push_back(cleared_alert(*it, std::string(kNoLongerWatched)));
    // erase returns the next position, which keeps the loop valid while the set shrinks.
    it = state.active.erase(it);
  }
  return out;
}

// Replaces everything, including the silenced ids, which is why silencing lasts for one stream
// only.
void clear_live_watch_state(LiveWatchState& state) { state = LiveWatchState{}; }

std::vector<LiveAlert> reset_live_watch(LiveWatchState& state) {
  std::vector<LiveAlert> out;
  // The alerts have to be built before the state is cleared, since that empties the active set.
  for (const auto& id : state.active) out.push_back(cleared_alert(id, std::string(kNoLongerWatched)));
  clear_live_watch_state(state);
  return out;
}

std::vector<std::string> active_alert_ids(const LiveWatchState& state) {
  return {state.active.begin(), state.active.end()};
}

// Accepts microphone alerts only and returns false for other ids. The id is remembered even when
// no such alert stands, and the result is still true; a cleared alert is added only if one was
// standing.
bool silence_live_alert(LiveWatchState& state, std::string_view id, std::vector<LiveAlert>& out) {
  if (!id.starts_with("mic:")) return false;
  // The copy is made before the erase, because id may be a view of the very string that the active
  // set is about to destroy.
  std::string key(id);
  state.silenced.insert(key);
  if (state.active.erase(key) > 0) out.push_back(cleared_alert(key, "Silenced for this stream."));
  return true;
}

}  // namespace corvalith::core
