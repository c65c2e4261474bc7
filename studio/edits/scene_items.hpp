// Putting a new item for an existing source on top of a scene or group, moving an
// item in the stacking order of its holder, and copying an item for the clipboard
// with its position on the canvas.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// The holder may be a scene or a group; a scene or group that already shows the
// holder (itself, or through what it holds) is refused, so scenes never show each
// other in a loop.
[[nodiscard]] StageResult<ItemView> add_item_to_scene(Stage& stage, std::string_view holder,
                                                      const json::Value& source,
                                                      std::optional<json::Value> item_filters = std::nullopt);
// Position 0 is the topmost place; past the bottom means the bottom.
[[nodiscard]] StageResult<void> restack_scene_item(Stage& stage, std::string_view scene, std::int64_t id,
                                                   std::size_t from_top);

// Before a copy of a group joins a scene: its children get ids above every id the
// scene and its groups use, and the copy's and the scene's "id_counter" follow.
// Anything but a group is left as it is.
void renumber_group_copy(Stage& stage, std::string_view scene, json::Value& copy);

// The clipboard's copy of an item: the item (its position carried onto the canvas
// when it sits in a group) and the sources it takes along.
struct ClipboardCopy {
  json::Value item;
  std::vector<json::Value> sources;
};
[[nodiscard]] StageResult<ClipboardCopy> copy_scene_item(Stage& stage, std::string_view scene, std::int64_t id);

}  // namespace corvalith::studio
