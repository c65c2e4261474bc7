// The read-only questions nearly every edit starts with: a source by name, a
// scene's items, the holder of an item, an item by id, the scene lists of the two
// canvases, the Studio Mode preview, the global audio channels. Each takes a read
// borrow of the document for its own call and answers copies, never references
// into the document, so a caller may keep them while it later writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/document/stage_error.hpp"

namespace corvalith::studio {

// What a source or filter edit addresses: a source by name, or one scene item.
struct SourceTarget {
  std::string name;                  // the source, or the item's scene
  std::optional<std::int64_t> item;  // the item's id, for an item target
  [[nodiscard]] static SourceTarget source(std::string name) { return {std::move(name), std::nullopt}; }
  [[nodiscard]] static SourceTarget scene_item(std::string scene, std::int64_t id) { return {std::move(scene), id}; }
  [[nodiscard]] bool is_item() const { return item.has_value(); }
};

// On the document itself, for code that holds a borrow already.
[[nodiscard]] StageResult<const json::Value*> find_source_of(const json::Value& document, std::string_view name);
// The items of a scene or group (by its "id" member): null when it has none.
[[nodiscard]] StageResult<const json::Value*> find_scene_of(const json::Value& document, std::string_view name);
// The same over the Stage's own document, through its index of sources.
[[nodiscard]] StageResult<const json::Value*> find_source_of(Stage& stage, const json::Value& document,
                                                             std::string_view name);
[[nodiscard]] StageResult<const json::Value*> find_scene_of(Stage& stage, const json::Value& document,
                                                            std::string_view name);
[[nodiscard]] std::vector<std::string> main_scene_list(const json::Value& document);
[[nodiscard]] std::vector<std::string> vertical_scene_order_of(const json::Value& document);
[[nodiscard]] std::string locate_scene_item_in(const json::Value& document, std::string_view scene, std::int64_t id);

[[nodiscard]] StageResult<json::Value> find_source(Stage& stage, std::string_view name);
[[nodiscard]] StageResult<std::string> source_kind(Stage& stage, std::string_view name);
// A copy of the scene's or group's "/settings/items" (an empty array when it has none).
[[nodiscard]] StageResult<json::Value> find_scene(Stage& stage, std::string_view name);
// The scene itself, or the first group of the scene (bottom first) that holds the
// item; the scene's name when nothing holds it. Groups inside groups aren't searched.
[[nodiscard]] std::string locate_scene_item(Stage& stage, std::string_view scene, std::int64_t id);
// The item from its holder; a missing id names the scene asked for, never the group.
[[nodiscard]] StageResult<json::Value> scene_item(Stage& stage, std::string_view scene, std::int64_t id);
// The scene's own item that shows the group holding the item; none for an item of the scene.
[[nodiscard]] std::optional<json::Value> enclosing_group_item(Stage& stage, std::string_view scene, std::int64_t id);
// The integer ids of the scene's items, top first.
[[nodiscard]] StageResult<std::vector<std::int64_t>> item_ids_top_down(Stage& stage, std::string_view scene);
// The largest item id in use for a scene: its "id_counter", its items' ids and those of
// the groups it shows; never below 0; 0 for a scene that is missing.
[[nodiscard]] std::int64_t largest_item_id(Stage& stage, std::string_view scene);
[[nodiscard]] std::int64_t largest_item_id_of(const json::Value& document, std::string_view scene);
// (holder, index from the top within it).
[[nodiscard]] StageResult<std::pair<std::string, std::size_t>> item_index_by_id(Stage& stage, std::string_view scene,
                                                                                std::int64_t id);

[[nodiscard]] std::string program_scene(Stage& stage);
[[nodiscard]] json::Value stage_snapshot(Stage& stage);
[[nodiscard]] StageResult<std::size_t> main_scene_index(Stage& stage, std::string_view name);
[[nodiscard]] std::vector<std::string> stage_scene_order(Stage& stage);
// Whether `name` is one of stage_scene_order's names, without listing them all.
[[nodiscard]] bool in_stage_scene_order(Stage& stage, std::string_view name);
[[nodiscard]] std::optional<std::string> studio_mode_scene(Stage& stage);
[[nodiscard]] std::vector<std::string> vertical_scene_order(Stage& stage);
// The vertical canvas's scene while "/corvalith/vertical/on" is true ("" when it names none).
[[nodiscard]] std::optional<std::string> vertical_current_scene(Stage& stage);
// (1080, 1920) for a scene of the vertical canvas, else the canvas size.
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> scene_picture_size(Stage& stage, std::string_view scene);

[[nodiscard]] StageResult<json::Value> source_filter_list(Stage& stage, std::string_view name);
[[nodiscard]] std::vector<json::Value> global_channel_sources(Stage& stage);
[[nodiscard]] std::optional<std::uint32_t> global_channel_of(Stage& stage, std::string_view name);
[[nodiscard]] StageResult<std::string> target_source_name(Stage& stage, const SourceTarget& target);
// Whether a visible item of the scene, or of the scenes and groups it shows down to
// level 8 (the scene's own items are level `depth`), shows only on the stream or only
// in the recording. An item leads to the first scene or group of its name.
[[nodiscard]] bool scene_has_single_output_items(const json::Value& sources, const json::Value& scene,
                                                 std::uint32_t depth);
// Any scene of the main canvas, with the on-air copies, for which that is true.
[[nodiscard]] bool stream_and_recording_differ(Stage& stage);

// Iteration steps other parts of the Studio use over "sources".
[[nodiscard]] std::vector<std::string> scene_names_except(const json::Value& sources,
                                                          const std::vector<std::string>& left_out);
[[nodiscard]] std::vector<std::pair<std::string, json::Value>> source_kind_names(const json::Value& sources);
[[nodiscard]] std::vector<const json::Value*> scenes_holding_item_named(const json::Value& sources,
                                                                        std::string_view name);

// 2 when the name isn't in the list, 0 when it stands at the position already, 1 when moved.
int move_name_in_list(std::vector<std::string>& list, std::string_view name, std::size_t position);

// a, b, c, d, tx, ty: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
using Affine = std::array<float, 6>;
// A first, then B.
[[nodiscard]] Affine compose_affine(const Affine& a, const Affine& b);

}  // namespace corvalith::studio
