#include "studio/host/outputs/studio_tick.hpp"

#include <optional>
#include <string>

#include "base/log.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/edits/replay_file.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/outputs/replay_tasks.hpp"
#include "studio/host/outputs/source_recording_tasks.hpp"
#include "studio/lifecycle/studio_views.hpp"
#include "studio/own_engine/source_views.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

using Clock = std::chrono::steady_clock;
// A replay that doesn't start playing within this stays off air.
constexpr auto kOpenWait = std::chrono::seconds(10);
// A replay on air is looked at only after this: a source that still reports the
// file before it may read "ended" for a moment.
constexpr auto kSettle = std::chrono::milliseconds(1500);
// A replay whose state can't be read for this long counts as over.
constexpr auto kUnreadable = std::chrono::seconds(10);
// Never on air longer than this, whatever its source says.
constexpr auto kLongest = std::chrono::seconds(120);

}  // namespace

StageResult<std::optional<std::pair<std::string, std::string>>> load_instant_replay(Stage& stage,
                                                                                    const std::filesystem::path& file) {
  auto loaded = set_replay_file(stage, file);
  if (!loaded || !*loaded) return loaded;
  // A media source opens when first shown; this one must play before its scene goes on air.
  if (auto started = media_action(stage, (*loaded)->first, MediaAction::Restart); !started) {
    return std::unexpected(std::move(started.error()));
  }
  return loaded;
}

namespace {

void take_new_replay(StudioState& state, Clock::time_point now) {
  if (!state.replay_buffer || !state.replay_saves) return;
  const auto saved = state.replay_saves->saved();
  // Paths compare component by component, so "a//b" and "a/b" are one file.
  if (!saved || saved == state.instant_replay.last_seen) return;
  state.instant_replay.last_seen = saved;
  Stage& stage = *state.stage;
  auto loaded = load_instant_replay(stage, *saved);
  if (!loaded) {
    base::log_warn(kTarget, "the instant replay couldn't play: {}", loaded.error().text);
    return;
  }
  if (!*loaded) return;
  auto [source, scene] = std::move(**loaded);
  auto& replay = state.instant_replay;
  if (replay.playing && replay.playing->scene == scene) {
    // The new file plays on in the scene already on air.
    replay.playing->source = std::move(source);
    replay.playing->started = now;
    return;
  }
  if (program_scene(stage) == scene) return;
  replay.pending = PendingReplay{std::move(scene), std::move(source), now};
}

void advance_pending(StudioState& state, Clock::time_point now) {
  auto& replay = state.instant_replay;
  if (!replay.pending) return;
  Stage& stage = *state.stage;
  // A status answers only for a source the engine holds.
  const auto status = media_status(stage, replay.pending->source);
  if (status && status->state == MediaState::Playing) {
    const PendingReplay pending = std::move(*replay.pending);
    replay.pending.reset();
    const std::string before = program_scene(stage);
    if (before == pending.scene) return;
    if (auto on = switch_program_scene(stage, pending.scene); !on) {
      base::log_warn(kTarget, "the instant replay's scene couldn't go on air: {}", on.error().text);
      return;
    }
    replay.playing = PlayingReplay{before, pending.scene, pending.source, now};
    return;
  }
  if (now - replay.pending->started > kOpenWait) {
    base::log_warn(kTarget, "the instant replay didn't open in 10 s: its scene stays off air");
    replay.pending.reset();
  }
}

void advance_playing(StudioState& state, Clock::time_point now) {
  auto& replay = state.instant_replay;
  if (!replay.playing) return;
  const auto elapsed = now - replay.playing->started;
  if (elapsed < kSettle) return;
  Stage& stage = *state.stage;
  const auto status = media_status(stage, replay.playing->source);
  const bool over = (!status && elapsed > kUnreadable) ||
                    (status && (status->state == MediaState::Stopped || status->state == MediaState::Ended)) ||
                    elapsed > kLongest;
  if (!over) return;
  const PlayingReplay playing = std::move(*replay.playing);
  replay.playing.reset();
  // A scene the user put on air meanwhile stays.
  if (program_scene(stage) != playing.scene) return;
  if (auto back = switch_program_scene(stage, playing.scene_before); !back) {
    base::log_warn(kTarget, "the scene before the instant replay couldn't come back: {}", back.error().text);
  }
}

}  // namespace

void studio_tick(StudioState& state, Clock::time_point now) {
  if (!state.stage) return;
  // The vertical view keeps to the vertical picture's current scene, whatever changed it.
  follow_vertical_scene(state);
  // Items move and change under the marks by edits of every kind.
  sync_view_overlay(state, ViewKind::Preview);
  sync_view_overlay(state, ViewKind::Vertical);
  check_source_recording_splits(state, now);
  check_auto_split(state, now);
  take_new_replay(state, now);
  advance_pending(state, now);
  advance_playing(state, now);
}

}  // namespace corvalith::studio
