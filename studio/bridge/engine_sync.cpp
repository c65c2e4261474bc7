/*
 * sync_engine builds one view of the document, tries it as a change of scenes and falls back to a
 * rebuild of the graph. Both ways then note what was left out and set the scenes for program and
 * vertical from that same view. A rebuild also points the solo scenes at their sources again and
 * restores black if the program was faded. The state's lock is held across the engine calls, so
 * the engine and the remembered state change together.
 */
#include "studio/bridge/engine_sync.hpp"

#include <algorithm>
#include <variant>

#include "base/log.hpp"
#include "studio/bridge/solo_scenes.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/engine_views.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// An entry is logged when the previous sync didn't have it. With the lists A, then A and B, then
// B, then A, the log gets A, B, nothing and A again, because the new list replaces the old one.
void report_left_out(EngineSyncState& state, std::vector<std::string> list) {
  for (const auto& entry : list) {
    if (std::find(state.left_out.begin(), state.left_out.end(), entry) == state.left_out.end()) {
      base::log_warn(kTarget, "Corvalith's own engine left this out: {}", entry);
    }
  }
  state.left_out = std::move(list);
}

void follow_program_and_vertical(EngineSyncState& state, ziroraraz::MediaEngine& engine, const Value& view) {
  const auto program = text_member(view, "current_program_scene");
  state.program_scene = program ? std::optional<std::string>(*program) : std::nullopt;
  const Value* vertical = member(view, "corvalith", "vertical");
  std::optional<std::string> scene;
  if (vertical != nullptr) {
    if (const auto s = text_member(*vertical, "current_scene")) scene = std::string(*s);
  }
  // These outputs get the scene even while vertical is off; without a current scene they are given
  // none.
  for (const auto id : state.vertical_outputs) (void)engine.set_output_scene(id, scene);
  // A missing "on" counts as off.
  const bool on = vertical != nullptr && bool_member(*vertical, "on") == std::optional<bool>(true);
  engine.set_vertical_scene(on ? scene : std::nullopt);
}

// A rebuild may give a source a new engine id; what shows it alone follows. A
// source that is gone leaves its scene without a picture.
void point_solo_scenes_again(ziroraraz::MediaEngine& engine) {
  for (const auto& scene : engine.scene_names()) {
    const auto source = solo_scene_source(scene);
    if (!source) continue;
    // A failure is logged and the loop goes on, so one lost source doesn't keep the other solo
    // scenes from being pointed again.
    if (auto kept = ensure_solo_scene(engine, *source); !kept) {
      base::log_info(kTarget, "a source shown on its own is gone from the engine: {}", kept.error());
    }
  }
}

}  // namespace

void sync_engine(EngineSyncState& state, ziroraraz::MediaEngine& engine, const Value& document, bool rebuild) {
  const DocumentView view = add_on_air_copies(document);
  std::lock_guard lock(state.lock);
  if (!rebuild) {
    auto quick = engine.apply_engine_scene(view.get());
    // A list, even an empty one, means the engine took the change; any other answer leads on to
    // the rebuild.
    if (auto* list = std::get_if<std::vector<std::string>>(&quick)) {
      report_left_out(state, std::move(*list));
      follow_program_and_vertical(state, engine, view.get());
      return;
    }
  }
  report_left_out(state, engine.apply_engine_graph(view.get()));
  follow_program_and_vertical(state, engine, view.get());
  point_solo_scenes_again(engine);
  // The rebuild worked from the document, which knows nothing of the black scene. It is made again
  // without items and cut to at once, so the program ends on black.
  if (state.faded_to_black) {
    const std::string black(kBlackScene);
    engine.put_scene_items(black, {});
    (void)engine.start_transition(black, ziroraraz::transitions::Cut{}, 0);
  }
}

bool is_faded_to_black(EngineSyncState& state) {
  // transition_to_scene clears the flag under this same lock.
  std::lock_guard lock(state.lock);
  return state.faded_to_black;
}

}  // namespace corvalith::studio
