/*
 * Changes what is on air in ways other than a plain scene switch. The cut and the T-bar's release
 * both go through studio_mode_transition, while the fade to black drives the engine directly. Its
 * flag and the scene to come back to are in the stage's engine_sync, whose lock is held while the
 * transition is started and the flag changed.
 */
#include "studio/program/program_controls.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/try.hpp"
#include "studio/bridge/engine_sync.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/transitions.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

StageResult<void> studio_mode_cut(Stage& stage) {
  return studio_mode_transition(stage, TransitionOverride{"cut_transition", 0});
}

StageResult<TbarPosition> tbar_move(Stage& stage, float at, bool release) {
  if (!studio_mode_scene(stage)) return std::unexpected(failure::studio_mode_off());
  if (!release) return TbarPosition{std::min(std::max(at, 0.0F), 1.0F), true};
  // NaN compares false, so it takes nothing.
  if (at >= 0.5F) CORVALITH_CHECK_OR_RETURN(studio_mode_transition(stage, std::nullopt));
  return TbarPosition{0.0F, false};
}

DefaultTransition default_transition(Stage& stage) {
  auto doc = stage.document.read();
  if (!doc) return {"fade_transition", 300};
  const auto list = transitions_list(**doc);
  if (list.empty()) return {"fade_transition", 300};
  // With no transition marked as current, the first in the list is used.
  const auto current = std::find_if(list.begin(), list.end(), [](const NamedTransition& t) { return t.current; });
  const NamedTransition& chosen = current != list.end() ? *current : list.front();
  return {chosen.kind, chosen.duration_ms};
}

StageResult<bool> toggle_black(Stage& stage) {
  CORVALITH_TRY(const auto engine, running_engine(stage));
  EngineSyncState& state = *stage.engine_sync;
  const bool black = is_faded_to_black(state);
  // A default of 100 ms still fades for 300 ms; one of 500 ms keeps its length.
  const std::uint64_t ms = std::max(default_transition(stage).duration_ms, kShortestBlackFadeMs);
  std::lock_guard lock(state.lock);
  std::string target(kBlackScene);
  if (black) {
    if (!state.program_scene) return std::unexpected(StageError{"Nothing's on air to fade back to."});
    target = *state.program_scene;
  } else {
    // The black scene has no items, and it must be in the engine before a transition can lead to
    // it.
    engine->put_scene_items(target, {});
  }
  if (auto started = engine->start_transition(target, ziroraraz::transitions::Fade{}, ms); !started)
    return std::unexpected(StageError{ziroraraz::engine_error_text(started.error())});
  // Changed only after the engine has accepted the transition, so a refused start leaves the old
  // state.
  state.faded_to_black = !black;
  return state.faded_to_black;
}

bool black_state(Stage& stage) {
  auto cell = stage.engine.read();
  if (!cell || !**cell) return false;
  return is_faded_to_black(*stage.engine_sync);
}

}  // namespace corvalith::studio
