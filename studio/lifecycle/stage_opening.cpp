/*
 * Repairs the collection's JSON before the Stage takes ownership of it, then works through the
 * Stage. The scene rows tell it whether a first scene must be added and whether one is on the
 * program. They are read again after adding, because the first list is a snapshot.
 */
#include "studio/lifecycle/stage_opening.hpp"

#include <algorithm>
#include <utility>

#include "studio/edits/edit_frame.hpp"
#include "studio/edits/scene_list_edits.hpp"
#include "studio/lifecycle/scene_lists_view.hpp"
#include "studio/transitions/opening_transitions.hpp"

namespace corvalith::studio {

std::expected<std::unique_ptr<Stage>, std::string> open_stage(json::Value document, Canvas canvas,
                                                              StageServices services,
                                                              std::string_view default_scene) {
  // Any other top level is opened as an empty collection: there is nothing to keep.
  if (!document.is_object()) document = json::Value::object();
  if (!document.contains("sources") || !document["sources"].is_array()) document["sources"] = json::Value::array();
  open_transitions(document);

  auto stage = std::make_unique<Stage>(std::move(document), canvas, std::move(services));
  auto scenes = scene_lists_view(*stage);
  if (scenes.empty()) {
    if (auto added = add_scene(*stage, default_scene); !added) return std::unexpected(std::move(added.error().text));
    scenes = scene_lists_view(*stage);
  }
  // When a row is already current, both scene keys stay as they were.
  if (scenes.empty() || std::ranges::any_of(scenes, &SceneListEntry::current)) return stage;
  {
    // The block releases the write access before finish_edit receives the Stage.
    auto doc = stage->document.write();
    if (!doc) return std::unexpected(std::move(doc.error().text));
    (**doc)["current_scene"] = scenes.front().name;
    (**doc)["current_program_scene"] = scenes.front().name;
  }
  finish_edit(*stage);
  return stage;
}

}  // namespace corvalith::studio
