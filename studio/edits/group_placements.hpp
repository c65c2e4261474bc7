// A group's own box, and a group dissolved into its parent scene with its
// transform carried onto its items, so nothing moves on the canvas.
#pragma once

#include <cstdint>

#include "base/json/value.hpp"
#include "studio/document/lookups.hpp"

namespace corvalith::studio {

// Every item's "pos" shifted by (−dx, −dy); "cx", "cy" the box, "custom_size" true.
void fit_group_box(json::Value& group, float dx, float dy, std::uint32_t width, std::uint32_t height);

// What the ungroup edit works out of the group's item before it dissolves it.
struct GroupPlacement {
  std::int64_t item_id = 0;
  std::size_t top_index = 0;  // 0 is the topmost item
  Affine matrix{1, 0, 0, 1, 0, 0};
  float scale_x = 1;  // the matrix's axis lengths, with the sign of the item's scale
  float scale_y = 1;
  float rotation = 0;
  json::Value item;  // read for its "corvalith_show"
};

// The group's item is replaced, at its place, by the children (taken over): each
// carried into the scene's space, with the group's output restriction folded in and
// a fresh id from the scene's counter.
void ungroup_into_scene(json::Value& scene, json::Value children, const GroupPlacement& group);

}  // namespace corvalith::studio
