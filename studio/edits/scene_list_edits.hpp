// Edits of the scenes as a list: a new scene or group, a scene removed with
// everything that refers to it, a scene moved in its canvas's list, the top-layer
// scene, the main canvas's order, and a source renamed with every reference to it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

[[nodiscard]] StageResult<void> add_scene(Stage& stage, std::string_view name);
// An empty group put on top of the scene.
[[nodiscard]] StageResult<ItemView> add_group(Stage& stage, std::string_view scene, std::string_view group);
void set_scene_order(Stage& stage, const std::vector<std::string>& names);

[[nodiscard]] StageResult<void> remove_scene(Stage& stage, std::string_view name);
[[nodiscard]] StageResult<void> move_scene(Stage& stage, std::string_view name, std::size_t position);
[[nodiscard]] StageResult<void> set_top_layer(Stage& stage, std::optional<std::string> scene);

// The transition an OBS collection keeps inside a scene ("private_settings").
struct SceneTransitionOverride {
  std::string scene;
  std::string transition;
  std::optional<std::uint32_t> ms;
  bool operator==(const SceneTransitionOverride&) const = default;
};
[[nodiscard]] std::vector<SceneTransitionOverride> scene_transition_overrides(
    const json::Value& sources, const std::set<std::string, std::less<>>& left_out);

// Every reference follows: items, the program, preview and top-layer scenes, the
// vertical canvas, per-scene transitions and rules, Studio Mode and its copies,
// compressor sidechains.
[[nodiscard]] StageResult<void> rename_source(Stage& stage, std::string_view old_name, std::string_view new_name);

}  // namespace corvalith::studio
