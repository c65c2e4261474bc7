/*
 * Makes groups from scene items, moves items into and out of groups and dissolves groups, changing
 * the items' numbers so that their pictures stay in place. A move goes through canvas coordinates:
 * the old group's placement is applied to the item, then the target group's is undone. Stack
 * positions are read before the edits that shift them. ungroup_item collects the group's transform
 * and children here and leaves the rewriting of the scene's list to ungroup_into_scene.
 */
#include "studio/edits/grouping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_geometry.hpp"
#include "studio/document/kind_lookups.hpp"
#include "studio/document/names.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/group_placements.hpp"
#include "studio/edits/item_box_edits.hpp"
#include "studio/edits/scene_items.hpp"

namespace corvalith::studio {

namespace {

std::uint32_t whole_size(float extent) {
  const float v = std::ceil(std::max(extent, 1.0F));
  // Only NaN fails this test, as any other extent has been raised to at least 1.
  if (!(v >= 0)) return 0;
  // Converting a float beyond the target's range is undefined, so huge extents stop at the largest
  // 32-bit value. An ordinary 640.2 becomes 641, which leaves room for the last partial pixel.
  if (v >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// Brings an angle into the range from 0 to 360: 450 becomes 90, and -90, whose sign fmod keeps,
// becomes 270.
float turn(float degrees) {
  float r = std::fmod(degrees, 360.0F);
  return r < 0 ? r + 360.0F : r;
}

// An item without an integer id never matches.
bool listed(const std::vector<std::int64_t>& ids, const Value& item) {
  const auto id = signed_integer(member(item, "id"));
  return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
}

Value new_group_source(std::string_view name, Value items, std::uint32_t cx, std::uint32_t cy) {
  Value g = Value::object();
  g["id"] = "group";
  g["versioned_id"] = "group";
  g["name"] = std::string(name);
  g["uuid"] = new_object_id();
  g["settings"] = Value::object();
  g["settings"]["items"] = std::move(items);
  g["settings"]["cx"] = cx;
  g["settings"]["cy"] = cy;
  g["settings"]["id_counter"] = 0;
  g["settings"]["custom_size"] = true;
  g["mixers"] = 0;
  g["flags"] = 0;
  g["volume"] = 1.0;
  g["balance"] = 0.5;
  g["enabled"] = true;
  g["muted"] = false;
  g["filters"] = Value::array();
  return g;
}

// Where an item's picture lies on the canvas, for an item of the scene or of one of
// its groups.
struct CanvasValues {
  float x = 0, y = 0, scale_x = 1, scale_y = 1, rotation = 0, bounds_x = 0, bounds_y = 0;
};

}  // namespace

StageResult<ItemView> group_scene_items(Stage& stage, std::string_view group_name, std::string_view scene,
                                        const std::vector<std::int64_t>& ids) {
  CORVALITH_CHECK_OR_RETURN(name_free_check(stage, group_name));
  CORVALITH_TRY(const auto items, find_scene(stage, scene));
  Value chosen = Value::array();
  for (const auto& item : items) {
    if (listed(ids, item)) chosen.push_back(item);
  }
  if (chosen.empty()) return std::unexpected(failure::nothing_to_group());
  // The range starts inverted, so the first valid corner sets both of its ends.
  float min_x = std::numeric_limits<float>::max(), min_y = min_x, max_x = -min_x, max_y = -min_x;
  for (const auto& item : chosen) {
    const auto f = describe_scene_item(stage, item, false).frame;
    // The frame holds two edge vectors, (f[0], f[1]) and (f[2], f[3]), and an origin (f[4], f[5]).
    // All four corners are needed, because a turned or mirrored picture can have its extremes at
    // any of them.
    for (const auto& [cx, cy] : {std::pair{f[4], f[5]}, std::pair{f[4] + f[0], f[5] + f[1]},
                                 std::pair{f[4] + f[2], f[5] + f[3]}, std::pair{f[4] + f[0] + f[2], f[5] + f[1] + f[3]}}) {
      if (!std::isnan(cx)) min_x = std::min(min_x, cx), max_x = std::max(max_x, cx);
      if (!std::isnan(cy)) min_y = std::min(min_y, cy), max_y = std::max(max_y, cy);
    }
  }
  for (auto& item : chosen) {
    // Pictures spanning x from 100 to 300 and from 250 to 500 give min_x = 100 and a box 400 wide.
    // Each pos drops by 100, and placing the group's item at min_x further down makes up for it.
    item["pos"] = float_pair(float_member(item, "pos", "x", 0) - min_x, float_member(item, "pos", "y", 0) - min_y);
  }
  const Value group = new_group_source(group_name, std::move(chosen), whole_size(max_x - min_x), whole_size(max_y - min_y));
  append_source(stage, group);
  CORVALITH_TRY(const auto top_down, item_ids_top_down(stage, scene));
  const auto anchor = std::find_if(top_down.begin(), top_down.end(),
                                   [&](std::int64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
  if (anchor == top_down.end()) return std::unexpected(failure::nothing_to_group());
  // Taken before the removal and still right after it, since nothing above the topmost chosen item
  // goes away. Top-down [7, 5, 3, 2] with 5 and 2 chosen gives index 1, which puts the group
  // between 7 and 3.
  CORVALITH_TRY(const auto place, item_index_by_id(stage, scene, *anchor));
  CORVALITH_CHECK_OR_RETURN(remove_items(stage, scene, ids));
  CORVALITH_TRY(const auto added, add_item_to_scene(stage, scene, group));
  CORVALITH_CHECK_OR_RETURN(place_item_at(stage, scene, added.id, min_x, min_y));
  CORVALITH_CHECK_OR_RETURN(restack_scene_item(stage, scene, added.id, place.second));
  CORVALITH_TRY(const auto item, scene_item(stage, scene, added.id));
  return describe_scene_item(stage, item, true);
}

StageResult<void> move_item_to_group(Stage& stage, std::string_view scene, std::int64_t id,
                                     std::optional<std::int64_t> group) {
  CORVALITH_TRY(Value item, scene_item(stage, scene, id));
  const auto container = locate_scene_item(stage, scene, id);
  CORVALITH_TRY(const auto source, find_source(stage, name_of(item)));
  if (kind_of(source) == "group") return std::unexpected(failure::group_in_group());

  // An item directly in the scene keeps these identity values, so its canvas values below equal
  // its own.
  Affine m{1, 0, 0, 1, 0, 0};
  float sx = 1, sy = 1, rotation = 0;
  std::optional<Value> old_group;
  if (container != scene) {
    CORVALITH_TRY(const auto items, find_scene(stage, scene));
    for (const auto& i : items) {
      if (name_of(i) == container) {
        old_group = i;
        break;
      }
    }
    if (old_group) {
      m = item_placement(stage, *old_group);
      std::tie(sx, sy) = item_effective_scale(stage, *old_group);
      rotation = item_transform_of(*old_group).rotation;
    }
  }
  CanvasValues canvas;
  // Positions go through the whole matrix, scales multiply, rotations add, and bounds take the
  // scale without its sign. In an unturned group with its origin at (100, 50) and scale 2, pos
  // (30, 40) becomes (160, 130).
  std::tie(canvas.x, canvas.y) = map_point(m, float_member(item, "pos", "x", 0), float_member(item, "pos", "y", 0));
  canvas.scale_x = float_member(item, "scale", "x", 1) * sx;
  canvas.scale_y = float_member(item, "scale", "y", 1) * sy;
  canvas.rotation = float_member(item, "rot", 0) + rotation;
  canvas.bounds_x = float_member(item, "bounds", "x", 0) * std::fabs(sx);
  canvas.bounds_y = float_member(item, "bounds", "y", 0) * std::fabs(sy);

  if (!group) {
    if (container == scene || !old_group) return std::unexpected(failure::not_in_group());
    const auto old_id = signed_integer(member(*old_group, "id")).value_or(0);
    item["pos"] = float_pair(canvas.x, canvas.y);
    item["scale"] = float_pair(canvas.scale_x, canvas.scale_y);
    item["bounds"] = float_pair(canvas.bounds_x, canvas.bounds_y);
    item["rot"] = float_value(turn(canvas.rotation));
    const std::int64_t new_id = largest_item_id(stage, scene) + 1;
    item["id"] = integer_value(new_id);
    // Read before the lists change. The item is appended to the scene and then restacked to this
    // index, where the group's item was; the group it left is refitted last, once it no longer
    // holds the item.
    CORVALITH_TRY(const auto index, item_index_by_id(stage, scene, old_id));
    CORVALITH_CHECK_OR_RETURN(remove_item(stage, container, id));
    CORVALITH_CHECK_OR_RETURN(append_item(stage, scene, std::move(item)));
    CORVALITH_CHECK_OR_RETURN(restack_scene_item(stage, scene, new_id, index.second));
    return refit_group(stage, scene, old_id);
  }

  CORVALITH_TRY(const auto target, scene_item(stage, scene, *group));
  const std::string target_name(name_of(target));
  CORVALITH_TRY(const auto target_source, find_source(stage, target_name));
  if (kind_of(target_source) != "group") return std::unexpected(failure::not_a_group(target_name));
  // The item is already in that group, so nothing changes, not even its id.
  if (target_name == container) return {};
  CORVALITH_TRY(const auto children, find_scene(stage, target_name));
  // An empty group shows nothing that has to stay in place, so its item's placement is reset and
  // its box made as large as the canvas. The group's item is read again below because `target`
  // still holds the placement from before.
  if (children.empty()) {
    CORVALITH_CHECK_OR_RETURN(reset_item_placement(stage, scene, *group));
    CORVALITH_CHECK_OR_RETURN(fit_group_box(stage, target_name, 0, 0, stage.canvas.width, stage.canvas.height));
  }
  CORVALITH_TRY(const auto t, scene_item(stage, scene, *group));
  const auto inverse = invert_frame(item_placement(stage, t));
  // Without an inverse, no position inside the group could be worked out for the wanted canvas
  // point.
  if (!inverse) return std::unexpected(failure::squashed_group());
  const auto [tsx, tsy] = item_effective_scale(stage, t);
  const float target_rotation = item_transform_of(t).rotation;
  const auto [x, y] = map_point(*inverse, canvas.x, canvas.y);
  item["pos"] = float_pair(x, y);
  // Undoes the target group's part: a canvas scale of 1 becomes 0.5 in a group of scale 2, and a
  // canvas rotation of 30 becomes 300 in a group turned by 90.
  item["scale"] = float_pair(canvas.scale_x / tsx, canvas.scale_y / tsy);
  item["bounds"] = float_pair(canvas.bounds_x / std::fabs(tsx), canvas.bounds_y / std::fabs(tsy));
  item["rot"] = float_value(turn(canvas.rotation - target_rotation));
  const std::int64_t new_id = largest_item_id(stage, scene) + 1;
  item["id"] = integer_value(new_id);
  CORVALITH_CHECK_OR_RETURN(remove_item(stage, container, id));
  CORVALITH_CHECK_OR_RETURN(append_item(stage, target_name, std::move(item)));
  // The item went into the group's list, but its id was chosen for the scene, whose counter
  // therefore has to be raised separately.
  CORVALITH_CHECK_OR_RETURN(raise_id_counter(stage, scene, new_id));
  CORVALITH_CHECK_OR_RETURN(refit_group(stage, scene, *group));
  if (old_group) {
    CORVALITH_CHECK_OR_RETURN(refit_group(stage, scene, signed_integer(member(*old_group, "id")).value_or(0)));
  }
  return {};
}

StageResult<void> ungroup_item(Stage& stage, std::string_view scene, std::int64_t id) {
  CORVALITH_TRY(const auto item, scene_item(stage, scene, id));
  const std::string group(name_of(item));
  CORVALITH_TRY(const auto source, find_source(stage, group));
  if (kind_of(source) != "group") return std::unexpected(failure::not_a_group(group));
  GroupPlacement placement;
  placement.item_id = id;
  placement.matrix = item_placement(stage, item);
  std::tie(placement.scale_x, placement.scale_y) = item_effective_scale(stage, item);
  placement.rotation = item_transform_of(item).rotation;
  placement.item = item;
  const Value* children = items_of(source);
  // Copied, because the edit below takes the children over, while other scenes may still show the
  // stored group.
  Value copies = children != nullptr ? *children : Value::array();
  CORVALITH_TRY(const auto index, item_index_by_id(stage, scene, id));
  placement.top_index = index.second;
  // Called only for its failure: a scene that can't be found ends the call before the edit.
  CORVALITH_CHECK_OR_RETURN(find_scene(stage, scene));
  CORVALITH_CHECK_OR_RETURN(edit_named_source(stage, scene, [&](Value& s) {
    ungroup_into_scene(s, std::move(copies), placement);
  }));
  // Asked after the group's item has left this scene, which would otherwise count as still showing
  // the group. The result of the erasing edit is dropped, so it can't turn a finished ungroup into
  // a failure.
  if (!any_scene_has_item_named(stage_scene_order(stage), stage, group)) {
    // Taken out as an edit of its own, so the engine lets the group go too.
    (void)edit_document(stage, [&](Value& document) {
      if (Value* sources = sources_of(document)) {
        for (auto it = sources->begin(); it != sources->end(); ++it) {
          if (name_of(*it) == group) {
            // Erasing invalidates the iterator, so the loop has to end right here.
            sources->erase(it);
            break;
          }
        }
      }
    });
  }
  return {};
}

}  // namespace corvalith::studio
