// Geometric edits of one scene item that keep what the user sees under control:
// the item's picture put at a place and size on the canvas, its crops changed
// without moving the part that stays visible, one of its points put on a canvas
// point, and a group refitted to its items so that they keep their place.
#pragma once

#include <cstdint>
#include <string_view>

#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// Where the top-left corner of the visible picture goes, and its size, on the canvas.
[[nodiscard]] StageResult<ItemView> set_item_box(Stage& stage, std::string_view scene, std::int64_t id, float x,
                                                 float y, float width, float height);
// The same transform written with the box whole (the form the page edits).
[[nodiscard]] StageResult<ItemView> set_item_box(Stage& stage, std::string_view scene, std::int64_t id,
                                                 const ItemBox& box);
[[nodiscard]] StageResult<ItemView> set_item_crop(Stage& stage, std::string_view scene, std::int64_t id,
                                                  std::int32_t left, std::int32_t top, std::int32_t right,
                                                  std::int32_t bottom);
// The group item's box fitted to its children; a group without children, a child
// without a picture size or a box that isn't finite change nothing.
[[nodiscard]] StageResult<void> refit_group(Stage& stage, std::string_view scene, std::int64_t group_item);
// Moves the item so that the point (u, v) of its visible picture (fractions) lies on
// the canvas point (x, y); at most six passes.
[[nodiscard]] StageResult<void> place_item_point(Stage& stage, std::string_view scene, std::int64_t id, float u,
                                                 float v, float x, float y);
// Writes the box and moves the item so that (u, v) of its picture lands on (x, y).
[[nodiscard]] StageResult<void> write_box_and_place(Stage& stage, std::string_view scene, std::int64_t id,
                                                    const ItemBox& box, float u, float v, float x, float y);
// Writes the box so that the pivot (fractions of the cropped picture) stays on the
// canvas point; only the position changes.
[[nodiscard]] StageResult<void> place_box_at_pivot(Stage& stage, std::string_view scene, std::int64_t id, ItemBox box,
                                                   float pivot_x, float pivot_y, float target_x, float target_y);

}  // namespace corvalith::studio
