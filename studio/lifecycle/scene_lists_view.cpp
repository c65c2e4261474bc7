#include "studio/lifecycle/scene_lists_view.hpp"

#include <optional>
#include <utility>

#include "studio/document/lookups.hpp"
#include "studio/transitions/transition_rules.hpp"

namespace corvalith::studio {

SceneListEntry scene_list_entry(Stage& stage, std::string name, bool current, bool preview, bool main_canvas) {
  SceneListEntry entry;
  // One read of the document for the row: a long list asks for every scene.
  if (auto doc = stage.document.read()) {
    if (auto items = find_scene_of(stage, **doc, name); items && *items != nullptr) entry.items = (*items)->size();
    if (main_canvas) entry.transition = scene_transition_in(**doc, name);
    entry.transition_name = any_to_scene_rule_in(**doc, name);
  }
  entry.current = current;
  entry.preview = preview;
  entry.name = std::move(name);
  return entry;
}

std::vector<SceneListEntry> scene_lists_view(Stage& stage) {
  const std::string program = program_scene(stage);
  const std::optional<std::string> preview = studio_mode_scene(stage);
  std::vector<SceneListEntry> out;
  for (auto& name : stage_scene_order(stage)) {
    const bool on_air = name == program;
    const bool previewed = preview && name == *preview;
    out.push_back(scene_list_entry(stage, std::move(name), on_air, previewed, true));
  }
  return out;
}

}  // namespace corvalith::studio
