/*
 * Decides which scene is on air and carries the choice from the document to the media engine. The
 * document is written first and the engine, when there is one, is then asked for the transition.
 * With Studio Mode on, the engine is sent to a private copy of the scene, and two private names
 * take turns so that the old and the new picture can both exist during the transition. Document
 * access is kept in short blocks, so that one access ends before the next begins or the engine is
 * called.
 */
#include "studio/edits/program_scenes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/try.hpp"
#include "studio/bridge/engine_sync.hpp"
#include "studio/bridge/engine_transitions.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/engine_views.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/source_reach.hpp"
#include "studio/document/transitions.hpp"
#include "studio/edits/edit_frame.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

// Null when there is no engine or its cell can't be read; callers then change the document alone.
// The returned pointer keeps the engine alive after the cell is let go.
std::shared_ptr<ziroraraz::MediaEngine> running(Stage& stage) {
  auto cell = stage.engine.read();
  return cell ? **cell : nullptr;
}


}  // namespace

// The name is checked first, so an unknown scene leaves the document untouched.
StageResult<void> set_vertical_scene(Stage& stage, std::string_view scene) {
  const auto order = vertical_scene_order(stage);
  if (std::find(order.begin(), order.end(), scene) == order.end()) {
    return std::unexpected(StageError{fmt::format("The vertical picture has no scene called \"{}\".", scene)});
  }
  return edit_document(stage, [&](Value& document) {
    if (!document.is_object()) return;
    Value& vertical = object_member(object_member(document, "corvalith"), "vertical");
    vertical["current_scene"] = std::string(scene);
  });
}

StageResult<void> switch_program_scene(Stage& stage, std::string_view scene) {
  // Vertical scenes are looked at first, and a name found there never reaches the main canvas.
  // Without a current vertical scene this step is skipped.
  if (vertical_current_scene(stage)) {
    const auto order = vertical_scene_order(stage);
    if (std::find(order.begin(), order.end(), scene) != order.end()) return set_vertical_scene(stage, scene);
  }
  CORVALITH_CHECK_OR_RETURN(main_scene_index(stage, scene));
  // Read before the document changes, because the transition is chosen for the pair of old and new
  // scene.
  const auto from = program_scene(stage);
  NamedTransition transition;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    transition = transition_for_switch(*doc, from, scene);
  }
  // In Studio Mode "current_scene" is the preview and must stay, so just the program scene is
  // written here. The transition then goes to a frozen copy.
  if (studio_mode_scene(stage)) {
    {
      CORVALITH_TRY(auto doc, stage.document.write());
      if (doc->is_object()) (*doc)["current_program_scene"] = std::string(scene);
    }
    return switch_program_copy(stage, scene, transition);
  }
  {
    CORVALITH_TRY(auto doc, stage.document.write());
    if (doc->is_object()) {
      (*doc)["current_scene"] = std::string(scene);
      (*doc)["current_program_scene"] = std::string(scene);
    }
  }
  const auto engine = running(stage);
  if (!engine) return {};
  // Taking the scene that is already on air needs nothing from the engine, unless the picture is
  // faded to black and has to come back.
  if (from == scene && !is_faded_to_black(*stage.engine_sync)) return {};
  return transition_to_scene(*stage.engine_sync, *engine, scene, transition.kind, transition.duration_ms,
                             transition.settings);
}

// The preview's name is kept in two members, "studio_mode" and "current_scene", which are written
// together. The engine isn't asked for a transition, as the program doesn't change.
StageResult<void> set_preview_scene(Stage& stage, std::string_view scene) {
  CORVALITH_CHECK_OR_RETURN(main_scene_index(stage, scene));
  if (!studio_mode_scene(stage)) return std::unexpected(failure::studio_mode_off());
  CORVALITH_TRY(auto doc, stage.document.write());
  if (!doc->is_object()) return {};
  object_member(*doc, "corvalith")["studio_mode"] = std::string(scene);
  (*doc)["current_scene"] = std::string(scene);
  return {};
}

// Either way the program scene stays the same and becomes the edited scene, and leftovers of
// earlier takes are cleared. Turning the mode on also freezes the program scene's items under the
// first private name.
void set_studio_mode(Stage& stage, bool on) {
  const auto program = program_scene(stage);
  {
    auto doc = stage.document.write();
    if (!doc || !(*doc)->is_object()) return;
    Value& own = object_member(**doc, "corvalith");
    // Holds the preview's scene name while the mode is on and null while it is off.
    own["studio_mode"] = on ? Value(program) : Value();
    (**doc)["current_scene"] = program;
    own.erase("program_copy");
    own.erase("program_prev");
    own.erase("program_on_air");
  }
  if (on) {
    // The items are fetched between the two writes, while the document isn't held. If the scene
    // can't be found, the copy gets an empty list.
    auto items = find_scene(stage, program);
    auto doc = stage.document.write();
    if (doc) {
      Value copy = Value::object();
      copy["scene"] = program;
      copy["items"] = items ? std::move(*items) : Value::array();
      copy["private"] = std::string(kOnAir1);
      Value& own = object_member(**doc, "corvalith");
      own["program_copy"] = std::move(copy);
      own["program_on_air"] = std::string(kOnAir1);
    }
  }
  resync_stage(stage);
}

// Without an override the take goes through switch_program_scene, which picks the transition for
// the pair of scenes. An override goes straight to switch_program_copy with the given name and
// length.
StageResult<void> studio_mode_transition(Stage& stage, std::optional<TransitionOverride> override) {
  const auto preview = studio_mode_scene(stage);
  if (!preview) return std::unexpected(failure::studio_mode_off());
  // Kept before the switch overwrites it, as it becomes the next preview: with A on air and B in
  // the preview, B goes on air and A is previewed.
  const auto program = program_scene(stage);
  if (!override) {
    CORVALITH_CHECK_OR_RETURN(switch_program_scene(stage, *preview));
  } else {
    if (override->ms > kLongestTransitionMs) return std::unexpected(failure::transition_too_long());
    NamedTransition chosen{override->name, transition_kind_for(override->name), Value(), override->ms, false};
    {
      CORVALITH_TRY(auto doc, stage.document.read());
      chosen.settings = transition_settings(*doc, override->name);
      // The kind worked out from the name is a fallback; a transition of that name in the
      // document's list decides the kind.
      if (const auto named = named_transition_by_name(transitions_list(*doc), override->name)) chosen.kind = named->kind;
    }
    // A cut has no length, whatever the override says.
    if (chosen.kind == "cut_transition") chosen.duration_ms = 0;
    CORVALITH_CHECK_OR_RETURN(switch_program_copy(stage, *preview, chosen));
  }
  CORVALITH_TRY(auto doc, stage.document.write());
  if (doc->is_object()) {
    object_member(*doc, "corvalith")["studio_mode"] = program;
    (*doc)["current_scene"] = program;
  }
  return {};
}

// Works in three steps: write the new copy while keeping the old one as "program_prev", bring the
// engine up to date and start the transition, then record the new copy as the one on air and drop
// the old.
StageResult<void> switch_program_copy(Stage& stage, std::string_view scene, const NamedTransition& transition) {
  CORVALITH_TRY(auto items, find_scene(stage, scene));
  std::optional<Value> old_copy;
  std::optional<std::string> old_private;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    if (const Value* copy = member(*doc, "corvalith", "program_copy")) {
      old_copy = *copy;
      if (const auto p = text_member(*copy, "private")) old_private = std::string(*p);
    }
  }
  // The other name of the two: after kOnAir1 comes kOnAir2, and after kOnAir2, or with no earlier
  // copy, kOnAir1. The new copy thus never takes the name of the one still showing.
  const std::string next(old_private == std::optional<std::string>(std::string(kOnAir1)) ? kOnAir2 : kOnAir1);
  {
    CORVALITH_TRY(auto doc, stage.document.write());
    if (doc->is_object()) {
      (*doc)["current_program_scene"] = std::string(scene);
      Value& own = object_member(*doc, "corvalith");
      Value copy = Value::object();
      copy["scene"] = std::string(scene);
      copy["items"] = std::move(items);
      copy["private"] = next;
      own["program_copy"] = std::move(copy);
      if (old_copy && old_private) {
        own["program_prev"] = std::move(*old_copy);
        // Until the transition has been started, the old copy still counts as the one on air.
        own["program_on_air"] = *old_private;
      } else {
        own.erase("program_prev");
        own.erase("program_on_air");
      }
      prune_unused_sources(*doc);
    }
  }
  // The engine has to learn of the new copy before it can be told to go to it by name.
  resync_stage(stage);
  if (const auto engine = running(stage)) {
    CORVALITH_CHECK_OR_RETURN(transition_to_scene(*stage.engine_sync, *engine, next, transition.kind,
                                                  transition.duration_ms, transition.settings));
  }
  CORVALITH_TRY(auto doc, stage.document.write());
  if (doc->is_object()) {
    Value& own = object_member(*doc, "corvalith");
    own["program_on_air"] = next;
    own.erase("program_prev");
  }
  return {};
}

}  // namespace corvalith::studio
