// The live watch's rules: one tick's measurements of microphones, cameras,
// destinations, audio strips and the scene on air turn into alerts for the
// streamer, each told once when its problem has lasted long enough and
// withdrawn when it is over or no longer watched. The memory between ticks
// is a plain value the caller keeps (under its own lock).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "core/show/live_watch_config.hpp"

namespace corvalith::core {

enum class LiveAlertLevel : std::uint8_t { Warn, Error };
CORVALITH_JSON_ENUM(LiveAlertLevel);

// A one-tap fix the page offers.
enum class LiveAlertAction : std::uint8_t { Unmute, GainUp, PickScene };
CORVALITH_JSON_ENUM(LiveAlertAction);

// A "this is fine" answer the page offers.
enum class LiveAlertDismiss : std::uint8_t { MutedOnPurpose, QuietOk };
CORVALITH_JSON_ENUM(LiveAlertDismiss);

// One alert, or the withdrawal of one (`cleared`); the data of a
// "live_alert" frame, absent members left out.
struct LiveAlert {
  std::string id;
  LiveAlertLevel level = LiveAlertLevel::Warn;
  std::string message;
  std::optional<std::string> detail;
  bool cleared = false;
  std::optional<std::string> source;
  std::optional<LiveAlertAction> action;
  std::optional<LiveAlertDismiss> dismiss;
  bool operator==(const LiveAlert&) const = default;
};
CORVALITH_JSON_RECORD(LiveAlert);

struct MicReading {
  std::string name;
  float peak = -100.0F;  // dB, the loudest channel
};

struct CameraReading {
  std::string name;
  bool black = false;
  std::uint64_t signature = 0;  // equal signatures: an unchanged picture
};

struct DestinationReading {
  std::string name;
  bool up = false;
};

// One audio input with a meter. Levels in dB.
struct MicStrip {
  std::string name;
  float peak = -100.0F;        // after fader and mute
  float magnitude = -100.0F;
  float input_peak = -100.0F;  // before fader and mute
  float volume_db = 0.0F;      // fader position
  bool muted = false;
  bool gated = false;   // the noise gate holds the sound back
  bool speech = false;  // speech detected
  bool listed = false;  // one of the show's mic sources
};

struct LiveWatchSample {
  std::vector<MicReading> mics;
  std::vector<CameraReading> cameras;
  std::vector<DestinationReading> destinations;
  std::vector<MicStrip> strips;
  std::optional<std::string> scene;  // absent: no verdict on the scene this tick
  bool scene_empty = false;
  bool picture_black = false;
  std::uint64_t now_ms = 0;
  bool quiet_scene = false;  // nobody is expected to talk in the scene on air
};

struct LevelEntry {
  std::uint64_t at = 0;
  float peak = 0;
  float magnitude = 0;
  bool speech = false;
};

struct MicStripState {
  std::optional<std::uint64_t> snooze_at;  // a muted alert went away while still muted
  bool silence_pending = false;
  std::uint64_t silence_since = 0;
  std::deque<LevelEntry> window;  // the last minute, oldest first
  std::uint32_t voice_ticks = 0;
  std::uint32_t quiet_ticks = 0;
  std::uint32_t gated_ticks = 0;
  std::uint32_t sound_ticks = 0;
};

struct LiveWatchState {
  std::optional<std::uint64_t> scene_timer;
  std::unordered_map<std::string, std::uint64_t> mic_last_heard;
  std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> camera_frames;  // signature, since
  std::unordered_map<std::string, std::uint64_t> black_since;
  std::unordered_map<std::string, std::uint64_t> destination_ok_at;
  std::unordered_map<std::string, MicStripState> strip_states;
  std::set<std::string> active;    // raised and not withdrawn
  std::set<std::string> silenced;  // mic alerts silenced for this stream
};

// Runs every rule once; the alerts and withdrawals of this tick, in order.
std::vector<LiveAlert> evaluate_live_watch(LiveWatchState& state, const LiveWatchConfig& config,
                                           const LiveWatchSample& sample);

// Withdraws every standing alert and forgets everything.
std::vector<LiveAlert> reset_live_watch(LiveWatchState& state);
void clear_live_watch_state(LiveWatchState& state);
std::vector<std::string> active_alert_ids(const LiveWatchState& state);

// The streamer silenced a mic alert for this stream: false (and nothing
// changes) for an id that is not a mic's; a standing alert is withdrawn.
bool silence_live_alert(LiveWatchState& state, std::string_view id, std::vector<LiveAlert>& out);

// The primitive of the timed rules: raise once while `condition` holds,
// withdraw once when it stops.
void raise_or_clear_alert(std::set<std::string>& active, std::vector<LiveAlert>& out, const std::string& id,
                          bool condition, LiveAlertLevel level, std::string message, std::string hint,
                          std::string cleared_text);

// The primitive of the other rules: `alert` (carrying its id) or none.
void apply_alert(LiveWatchState& state, std::vector<LiveAlert>& out, const std::string& id,
                 std::optional<LiveAlert> alert, std::string cleared_text);

LiveAlert cleared_alert(std::string id, std::string text);

// The three checks of one audio strip (muted while talking, no signal,
// too quiet), run inside evaluate_live_watch.
void check_mic_strip(LiveWatchState& state, const LiveWatchConfig& config, const LiveWatchSample& sample,
                     const MicStrip& strip, std::vector<LiveAlert>& out);

}  // namespace corvalith::core
