#include "studio/lifecycle/scene_lists_view.hpp"

#include <optional>
#include <utility>

#include "studio/document/lookups.hpp"
#include "studio/transitions/transition_rules.hpp"

namespace corvalith::studio {

SceneListEntry scene_list_entry(Stage& stage, std::string name, bool current, bool preview) {
  SceneListEntry entry;
  if (auto items = find_scene(stage, name); items && items->is_array()) entry.items = items->size();
  if (auto own = scene_transition_view(stage, name)) entry.transition = std::move(*own);
  entry.transition_name = any_to_scene_rule(stage, name);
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
    out.push_back(scene_list_entry(stage, std::move(name), on_air, previewed));
  }
  return out;
}

}  // namespace corvalith::studio
