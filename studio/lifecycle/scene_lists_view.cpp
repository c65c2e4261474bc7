/*
 * Builds the rows of the scene list. It reads the program scene, the Studio Mode scene and the
 * document once, then makes one row for each scene of the main canvas. When the document can't be
 * read, the list is empty.
 */
#include "studio/lifecycle/scene_lists_view.hpp"

#include <optional>
#include <utility>

#include "studio/document/lookups.hpp"
#include "studio/transitions/transition_rules.hpp"

namespace corvalith::studio {

SceneListEntry scene_list_entry(Stage& stage, const json::Value& document, const SceneTransitionTables& tables,
                                std::string name, bool current, bool preview, bool main_canvas) {
  SceneListEntry entry;
  if (auto items = find_scene_of(stage, document, name); items && *items != nullptr) entry.items = (*items)->size();
  if (main_canvas) entry.transition = scene_transition_in(document, tables, name);
  // Filled for either canvas, unlike the transition above.
  entry.transition_name = any_to_scene_rule_in(tables, name);
  entry.current = current;
  entry.preview = preview;
  entry.name = std::move(name);
  return entry;
}

std::vector<SceneListEntry> scene_lists_view(Stage& stage) {
  const std::string program = program_scene(stage);
  const std::optional<std::string> preview = studio_mode_scene(stage);
  std::vector<SceneListEntry> out;
  auto doc = stage.document.read();
  if (!doc) return out;
  const auto tables = scene_transition_tables(**doc);
  for (auto& name : main_scene_list(**doc)) {
    // Both comparisons come before the call below moves the name out: afterwards it could no
    // longer be compared.
    const bool on_air = name == program;
    const bool previewed = preview && name == *preview;
    out.push_back(scene_list_entry(stage, **doc, tables, std::move(name), on_air, previewed, true));
  }
  return out;
}

}  // namespace corvalith::studio
