// The document operations other edits are built from, each one run of the edit
// frame. They come in four shapes: on the whole document; on a source found by
// name; on a scene's items (the scene checked first, so a name that isn't a scene
// or group changes nothing); and on one item of a scene, found in the scene or in
// the group of the scene that holds it. A name or item that can't be found under
// the write borrow is answered after the refresh.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/edit_frame.hpp"

namespace corvalith::studio {

// The scene item list shape: `find_scene` first, then the change on the scene's source.
template <class F>
auto edit_scene_source(Stage& stage, std::string_view scene, F&& change) -> decltype(edit_named_source(stage, scene, change)) {
  if (auto items = find_scene(stage, scene); !items) return std::unexpected(std::move(items.error()));
  return edit_named_source(stage, scene, std::forward<F>(change));
}

// The item shape: the change gets the holder's source and answers whether it found
// the item; "\"scene\" has no item N." names the scene the caller gave.
template <class F>
StageResult<void> edit_item_in_scene(Stage& stage, std::string_view scene, std::int64_t id, F&& change) {
  const auto holder = locate_scene_item(stage, scene, id);
  if (auto items = find_scene(stage, holder); !items) return std::unexpected(std::move(items.error()));
  return edit_named_source(stage, holder, [&](json::Value& source) -> StageResult<void> {
    if (!change(source)) return std::unexpected(failure::no_item(scene, id));
    return {};
  });
}

// Named source, after find_scene.
StageResult<void> fit_group_box(Stage& stage, std::string_view group, float dx, float dy, std::uint32_t width,
                                std::uint32_t height);
// Scene item lists.
StageResult<void> raise_id_counter(Stage& stage, std::string_view scene, std::int64_t floor);
StageResult<void> set_id_counter(Stage& stage, std::string_view scene, std::int64_t value);
StageResult<void> set_scene_size(Stage& stage, std::string_view scene, std::uint32_t cx, std::uint32_t cy);
StageResult<void> remove_item(Stage& stage, std::string_view scene, std::int64_t id);
StageResult<void> remove_items(Stage& stage, std::string_view scene, const std::vector<std::int64_t>& ids);
StageResult<void> insert_item_after(Stage& stage, std::string_view scene, json::Value item, std::int64_t anchor);
StageResult<void> append_item(Stage& stage, std::string_view scene, json::Value item);
StageResult<void> append_item_with_counter(Stage& stage, std::string_view scene, json::Value item,
                                           std::int64_t counter);
// Named sources.
StageResult<void> renumber_items(Stage& stage, std::string_view source, std::int64_t& counter);
StageResult<void> append_filters_to_source(Stage& stage, std::string_view source, std::vector<json::Value> filters);
// The whole document.
void delete_sources_named(Stage& stage, std::string_view name);
void append_source(Stage& stage, const json::Value& source);
void append_sources(Stage& stage, const std::vector<json::Value>& sources);
void remove_item_and_prune(Stage& stage, std::string_view scene, std::int64_t id);
// One item of a scene.
StageResult<void> move_item_by_difference(Stage& stage, std::string_view scene, std::int64_t id, float ax, float ay,
                                          float bx, float by);
StageResult<void> move_item_by(Stage& stage, std::string_view scene, std::int64_t id, float dx, float dy);
StageResult<void> set_item_scale_unbounded(Stage& stage, std::string_view scene, std::int64_t id, float sx, float sy);
StageResult<void> replace_item(Stage& stage, std::string_view scene, std::int64_t id, json::Value item);
StageResult<void> place_item_at(Stage& stage, std::string_view scene, std::int64_t id, float x, float y);
StageResult<void> append_filters_to_item(Stage& stage, std::string_view scene, std::int64_t id,
                                         std::vector<json::Value> filters);
StageResult<void> copy_item_placement(Stage& stage, std::string_view scene, std::int64_t id, const json::Value& model);
StageResult<void> reset_item_placement(Stage& stage, std::string_view scene, std::int64_t id);
// Sets one member of an item, replacing any value it had.
StageResult<void> set_item_key(Stage& stage, std::string_view scene, std::int64_t id, std::string_view key,
                               json::Value value);

}  // namespace corvalith::studio
