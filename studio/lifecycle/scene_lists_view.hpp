// The scene list the page and the Studio state document show: one row per scene
// of the main canvas, in its order, with what the list needs to draw it.
#pragma once

#include <string>
#include <vector>

#include "studio/document/stage.hpp"
#include "studio/scenes/scene_results.hpp"
#include "studio/transitions/transition_rules.hpp"

namespace corvalith::studio {

// Never fails: a scene that can't be read counts 0 items and no override.
[[nodiscard]] std::vector<SceneListEntry> scene_lists_view(Stage& stage);
// One row, for a list of either canvas, from the Stage's document and its
// transition tables: only a main canvas scene shows a transition of its own.
[[nodiscard]] SceneListEntry scene_list_entry(Stage& stage, const json::Value& document,
                                              const SceneTransitionTables& tables, std::string name, bool current,
                                              bool preview, bool main_canvas);

}  // namespace corvalith::studio
