/*
 * Compares the starting, live and ending scenes of the show settings with the rig's scene list and
 * adds one row for each that is set. A single read of the rig's state supplies both that list and
 * the program scene kept in run. run.rig must hold a value before the call.
 */
#include "show/preflight/scene_rows.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/error.hpp"

namespace corvalith::show {

using core::ChecklistFix;
using core::ChecklistRow;
using core::ChecklistStatus;

async::Task<void> add_scene_rows(PreflightRun& run) {
  auto reading = rig_current_state(run.engine, *run.rig);
  auto state = co_await std::move(reading);
  if (!state) {
    run.checks.push_back({"scenes", "Scenes", ChecklistStatus::Warn, engine::to_text(state.error()), std::nullopt});
    co_return;
  }
  // An empty name is treated like a missing one: program_scene then keeps the value it had.
  if (state->current && !state->current->empty()) run.program_scene = state->current;
  struct Wanted {
    const char* id;
    const char* label;
    // Refers straight to the optional in run.config, so the table must not outlive this call.
    const std::optional<std::string>& scene;
  };
  const Wanted wanted[] = {{"starting_scene", "Starting scene", run.config.starting_scene},
                           {"live_scene", "Live scene", run.config.live_scene},
                           {"ending_scene", "Ending scene", run.config.ending_scene}};
  for (const auto& w : wanted) {
    // A scene that isn't set gets no row, neither Ok nor Fail.
    if (!w.scene) continue;
    const std::string& name = *w.scene;
    if (std::find(state->scenes.begin(), state->scenes.end(), name) != state->scenes.end()) {
      run.checks.push_back(
          {w.id, w.label, ChecklistStatus::Ok, "\"" + name + "\" is in " + rig_in_sentence(*run.rig) + ".", std::nullopt});
    } else {
      run.checks.push_back({w.id, w.label, ChecklistStatus::Fail,
                            std::string(rig_name(*run.rig)) + " has no scene \"" + name + "\": renamed or deleted?",
                            ChecklistFix{"Pick the scene again", "#/studio/show"}});
    }
  }
}

}  // namespace corvalith::show
