// Groups: chosen items of a scene made into a new group in their place, an item
// moved into a group of its scene or out of it, and a group dissolved into its
// scene. Nothing moves on the canvas in any of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// The new group's item, where the topmost chosen item was; only the scene's own
// items are chosen (items inside its groups are not).
[[nodiscard]] StageResult<ItemView> group_scene_items(Stage& stage, std::string_view group_name,
                                                      std::string_view scene, const std::vector<std::int64_t>& ids);
// Into the group shown by the item `group` of the scene; out of its group with none.
// The item takes a new id either way.
[[nodiscard]] StageResult<void> move_item_to_group(Stage& stage, std::string_view scene, std::int64_t id,
                                                   std::optional<std::int64_t> group);
// The group's items take the group item's place; the group source goes when no scene
// of the main canvas shows it any more.
[[nodiscard]] StageResult<void> ungroup_item(Stage& stage, std::string_view scene, std::int64_t id);

}  // namespace corvalith::studio
