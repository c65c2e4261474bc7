/*
 * Turns a picture wanted on the canvas into the position, scale, crops or bounds that an item
 * stores, and writes them through apply_item_transform. An item directly in the scene is placed by
 * one computed position, while one in a group is written, measured on the canvas and corrected. A
 * group refit resizes the group around its children, then moves the group item so that they stay
 * put. A view's frame holds the vector of the horizontal side, the vector of the vertical side and
 * the corner.
 */
#include "studio/edits/item_box_edits.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_geometry.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/item_list.hpp"
#include "studio/edits/item_transform_edit.hpp"

namespace corvalith::studio {

namespace {

constexpr float kNear = 0.01F;
constexpr float kSmallestAxis = 0.000001F;
constexpr float kSameShape = 0.005F;
constexpr int kPlacePasses = 6;

// Works in 64 bits because unsigned subtraction would wrap: side 100 with crops 60 and 70 gives 0.
// A negative crop counts as none.
std::uint32_t visible_side(std::uint32_t side, std::int32_t a, std::int32_t b) {
  std::int64_t v = side;
  v -= std::max(a, 0);
  v = std::max<std::int64_t>(v, 0);
  v -= std::max(b, 0);
  return static_cast<std::uint32_t>(std::max<std::int64_t>(v, 0));
}

std::pair<float, float> frame_origin(const ItemView& view) { return {view.frame[4], view.frame[5]}; }

// The group item of the scene that holds the item, when the item sits in a group.
std::optional<Value> group_item_of(Stage& stage, std::string_view scene, std::int64_t id) {
  return enclosing_group_item(stage, scene, id);
}

// Rounds up so that a fraction of a pixel still has room: 199.2 gives 200. NaN gives 0, and values
// from 2^32 on are capped because casting them would be undefined.
std::uint32_t whole_size(float extent) {
  const float v = std::ceil(std::max(extent, 1.0F));
  if (!(v >= 0)) return 0;
  if (v >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// The box written so that (u, v) of the item's cropped picture lands on (x, y) of
// its holder, worked out from the item with the box on it.
StageResult<ItemBox> placed_in_holder(Stage& stage, std::string_view scene, std::int64_t id, ItemBox box, float u,
                                      float v, float x, float y) {
  const auto bounds_type = bounds_type_of(box.bounds);
  if (!bounds_type) return std::unexpected(failure::bounds_word());
  CORVALITH_TRY(Value trial, scene_item(stage, scene, id));
  item_transform_fields(trial, box, *bounds_type);
  const auto t = item_transform_of(trial);
  const auto size = size_after_filters(stage, name_of(trial), &trial);
  const auto m = item_rect(t, size);
  const auto [cw, ch] = cropped_size(t, size);
  // m maps picture pixels to the holder, so the fractions are scaled by the cropped size first.
  // With m[4] = 0, m[0] = 2, m[2] = 0, u = 0.5 and a cropped width of 100, px is 100; for x = 300
  // a box.x of 0 then becomes 200.
  const float px = m[4] + u * static_cast<float>(cw) * m[0] + v * static_cast<float>(ch) * m[2];
  const float py = m[5] + u * static_cast<float>(cw) * m[1] + v * static_cast<float>(ch) * m[3];
  box.x = x + box.x - px;
  box.y = y + box.y - py;
  return box;
}

}  // namespace

// The position is taken in the holder's coordinates, so for a grouped item it is relative to the
// group, and no correction follows.
StageResult<ItemView> set_item_box(Stage& stage, std::string_view scene, std::int64_t id, const ItemBox& box) {
  return apply_item_transform(stage, scene, id, box);
}

StageResult<ItemView> set_item_box(Stage& stage, std::string_view scene, std::int64_t id, float x, float y,
                                   float width, float height) {
  float tx = x, ty = y, w = width, h = height;
  const auto group = group_item_of(stage, scene, id);
  if (group) {
    // The arguments are canvas values, but a grouped item stores its box in the group's space: in
    // a group scaled by 2, a width of 200 becomes 100. Without an inverse the canvas values are
    // kept.
    const auto g = item_placement(stage, *group);
    if (const auto inv = invert_frame(g)) {
      std::tie(tx, ty) = map_point(*inv, x, y);
      w = width / std::max(std::hypot(g[0], g[1]), kSmallestAxis);
      h = height / std::max(std::hypot(g[2], g[3]), kSmallestAxis);
    }
  }
  CORVALITH_TRY(ItemBox box, item_box(stage, scene, id));
  const auto vw = static_cast<float>(visible_side(box.width, box.crop_left, box.crop_right));
  const auto vh = static_cast<float>(visible_side(box.height, box.crop_top, box.crop_bottom));
  if (box.bounds == "none") {
    if (vw > 0 && vh > 0) {
      // Without bounds the scale alone carries the size. copysign keeps a mirrored item mirrored:
      // width 960 on a 1920 wide picture at scale -1 gives -0.5.
      box.scale_x = std::isnan(box.scale_x) ? box.scale_x : std::copysign(w / vw, box.scale_x);
      box.scale_y = std::isnan(box.scale_y) ? box.scale_y : std::copysign(h / vh, box.scale_y);
    }
  } else {
    // A type other than stretch keeps the picture's proportions, so a request of another shape
    // switches to stretch to fill the box. The conditions also keep the ratios from dividing by
    // zero.
    if (vw > 0 && vh > 0 && h > 0 && box.scale_x != 0 && box.scale_y != 0 && box.bounds != "stretch") {
      const float shown = (vw * std::fabs(box.scale_x)) / (vh * std::fabs(box.scale_y));
      if (std::fabs((w / h) / shown - 1) > kSameShape) {
        box.bounds = "stretch";
        box.bounds_alignment = 0;
      }
    }
    box.bounds_width = w;
    box.bounds_height = h;
  }
  box.alignment = 5;
  box.x = tx;
  box.y = ty;
  CORVALITH_TRY(auto written, apply_item_transform(stage, scene, id, box));
  // The returned frame shows where the corner landed. In the scene itself the miss is added once
  // to the position; in a group it must first become group units, which place_item_point does.
  const auto [ox, oy] = frame_origin(written);
  const float dx = x - ox, dy = y - oy;
  if (std::fabs(dx) <= kNear && std::fabs(dy) <= kNear) return written;
  if (!group) {
    box.x = tx + dx;
    box.y = ty + dy;
    return apply_item_transform(stage, scene, id, box);
  }
  CORVALITH_CHECK_OR_RETURN(place_item_point(stage, scene, id, 0, 0, x, y));
  return describe_item_on_canvas(stage, scene, id);
}

StageResult<ItemView> set_item_crop(Stage& stage, std::string_view scene, std::int64_t id, std::int32_t left,
                                    std::int32_t top, std::int32_t right, std::int32_t bottom) {
  CORVALITH_TRY(ItemBox box, item_box(stage, scene, id));
  const std::int64_t W = box.width, H = box.height;
  // Without a picture size there is no upper limit and no visible part to hold still, so only
  // negative crops are raised to 0.
  if (W == 0 || H == 0) {
    box.crop_left = std::max(left, 0);
    box.crop_top = std::max(top, 0);
    box.crop_right = std::max(right, 0);
    box.crop_bottom = std::max(bottom, 0);
    return apply_item_transform(stage, scene, id, box);
  }
  // One picture pixel stays on each axis; the side that didn't grow gives way.
  const auto fit = [](std::int64_t side, std::int32_t want_a, std::int32_t want_b, std::int32_t old_a,
                      std::int32_t old_b) {
    const std::int64_t limit = std::max<std::int64_t>(side - 1, 0);
    std::int64_t a = std::clamp<std::int64_t>(want_a, 0, limit), b = std::clamp<std::int64_t>(want_b, 0, limit);
    if (a + b > limit) {
      // The side that grew is cut back and the other kept; if both or neither grew, left or top is
      // cut. With side 1920 the limit is 1919: 0/900 changed to 1200/900 gives 1019/900.
      if (b > old_b && a <= old_a) {
        b = limit - a;
      } else {
        a = limit - b;
      }
    }
    return std::pair{static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)};
  };
  const auto [L, R] = fit(W, left, right, box.crop_left, box.crop_right);
  const auto [T, B] = fit(H, top, bottom, box.crop_top, box.crop_bottom);
  const auto side = [](std::int64_t s, std::int64_t a, std::int64_t b) {
    return static_cast<float>(std::max<std::int64_t>(s - a - b, 1));
  };
  const float oW = side(W, box.crop_left, box.crop_right), oH = side(H, box.crop_top, box.crop_bottom);
  const float nW = side(W, L, R), nH = side(H, T, B);
  CORVALITH_TRY(const auto d, describe_item_on_canvas(stage, scene, id));
  // fu and fv locate the new corner within the old visible picture, so the frame must be read
  // before the box is written. They are negative when a crop shrinks.
  const float fu = static_cast<float>(L - box.crop_left) / oW, fv = static_cast<float>(T - box.crop_top) / oH;
  const float qx = d.frame[4] + d.frame[0] * fu + d.frame[2] * fv;
  const float qy = d.frame[5] + d.frame[1] * fu + d.frame[3] * fv;
  if (box.bounds != "none") {
    CORVALITH_TRY(const auto item, scene_item(stage, scene, id));
    // Bounds are in the holder's units, so the frame is measured there and not on the canvas.
    // Picture pixels keep their size: 960 across, cut from 1920 to 960 visible pixels, becomes
    // 480.
    const auto local = describe_scene_item(stage, item, false);
    const float across = std::hypot(local.frame[0], local.frame[1]);
    const float down = std::hypot(local.frame[2], local.frame[3]);
    const bool same_shape = std::fabs((nW / nH) / (oW / oH) - 1) < kSameShape;
    box.bounds_width = across * nW / oW;
    box.bounds_height = down * nH / oH;
    box.bounds = box.bounds == "fit" && same_shape ? "fit" : "stretch";
    box.alignment = 5;
    box.bounds_alignment = 5;
  }
  box.crop_left = L;
  box.crop_top = T;
  box.crop_right = R;
  box.crop_bottom = B;
  CORVALITH_CHECK_OR_RETURN(write_box_and_place(stage, scene, id, box, 0, 0, qx, qy));
  return describe_item_on_canvas(stage, scene, id);
}

StageResult<void> refit_group(Stage& stage, std::string_view scene, std::int64_t group_item) {
  CORVALITH_TRY(const auto g, scene_item(stage, scene, group_item));
  const std::string group(name_of(g));
  CORVALITH_TRY(const auto children, find_scene(stage, group));
  if (children.empty()) return {};
  float min_x = std::numeric_limits<float>::max(), min_y = min_x;
  float max_x = -min_x, max_y = -min_x;
  for (const auto& child : children) {
    const auto size = size_after_filters(stage, name_of(child), &child);
    if (size.first == 0 || size.second == 0) return {};
    const auto view = describe_scene_item(stage, child, false);
    const auto& f = view.frame;
    // All four corners count, since a turned or mirrored child can reach past its origin on any
    // side.
    for (const auto& [cx, cy] : {std::pair{f[4], f[5]}, std::pair{f[4] + f[0], f[5] + f[1]},
                                 std::pair{f[4] + f[2], f[5] + f[3]}, std::pair{f[4] + f[0] + f[2], f[5] + f[1] + f[3]}}) {
      if (!std::isnan(cx)) min_x = std::min(min_x, cx), max_x = std::max(max_x, cx);
      if (!std::isnan(cy)) min_y = std::min(min_y, cy), max_y = std::max(max_y, cy);
    }
  }
  if (!std::isfinite(min_x) || !std::isfinite(min_y) || !std::isfinite(max_x) || !std::isfinite(max_y)) return {};
  // With bounds, the group's drawn scale depends on its size, so a resize would rescale the
  // children. The present scale is first written as a plain one, and the move undoes any shift
  // this causes.
  if (signed_integer(member(g, "bounds_type")).value_or(0) > 0) {
    const auto [sx, sy] = item_effective_scale(stage, g);
    const auto f0 = item_placement(stage, g);
    CORVALITH_CHECK_OR_RETURN(set_item_scale_unbounded(stage, scene, group_item, sx, sy));
    CORVALITH_TRY(const auto g1, scene_item(stage, scene, group_item));
    const auto f1 = item_placement(stage, g1);
    CORVALITH_CHECK_OR_RETURN(move_item_by_difference(stage, scene, group_item, f0[4], f0[5], f1[4], f1[5]));
  }
  CORVALITH_TRY(const auto g2, scene_item(stage, scene, group_item));
  // Must be read after the bounds are gone and before fit_group_box, while min_x and min_y still
  // refer to the group's old coordinates.
  const auto f2 = item_placement(stage, g2);
  CORVALITH_CHECK_OR_RETURN(
      fit_group_box(stage, group, min_x, min_y, whole_size(max_x - min_x), whole_size(max_y - min_y)));
  CORVALITH_TRY(const auto g3, scene_item(stage, scene, group_item));
  const auto f3 = item_placement(stage, g3);
  // The old point (min_x, min_y) becomes the group's new corner, so it is mapped through the old
  // placement and the move closes the gap to f3.
  const float to_x = f2[4] + f2[0] * min_x + f2[2] * min_y, to_y = f2[5] + f2[1] * min_x + f2[3] * min_y;
  return move_item_by(stage, scene, group_item, to_x - f3[4], to_y - f3[5]);
}

StageResult<void> place_item_point(Stage& stage, std::string_view scene, std::int64_t id, float u, float v, float x,
                                   float y) {
  // Each pass measures the effect of the write before it. The last write is not measured again,
  // and running out of passes is no error.
  for (int pass = 0; pass < kPlacePasses; ++pass) {
    CORVALITH_TRY(const auto d, describe_item_on_canvas(stage, scene, id));
    const auto& f = d.frame;
    float dx = x - (f[4] + f[0] * u + f[2] * v), dy = y - (f[5] + f[1] * u + f[3] * v);
    if (std::fabs(dx) < kNear && std::fabs(dy) < kNear) return {};
    if (const auto group = group_item_of(stage, scene, id)) {
      // A miss is a difference, so it goes through map_vector; map_point would add the group's
      // offset.
      if (const auto inv = invert_frame(item_placement(stage, *group))) std::tie(dx, dy) = map_vector(*inv, dx, dy);
    }
    CORVALITH_TRY(ItemBox box, item_box(stage, scene, id));
    box.x += dx;
    box.y += dy;
    CORVALITH_CHECK_OR_RETURN(apply_item_transform(stage, scene, id, box));
  }
  return {};
}

StageResult<void> write_box_and_place(Stage& stage, std::string_view scene, std::int64_t id, const ItemBox& box,
                                      float u, float v, float x, float y) {
  if (!bounds_type_of(box.bounds)) return std::unexpected(failure::bounds_word());
  // placed_in_holder works in holder coordinates, which match the canvas only outside a group;
  // there a single write is enough.
  if (!group_item_of(stage, scene, id)) {
    CORVALITH_TRY(const auto placed, placed_in_holder(stage, scene, id, box, u, v, x, y));
    CORVALITH_CHECK_OR_RETURN(apply_item_transform(stage, scene, id, placed));
    return {};
  }
  CORVALITH_CHECK_OR_RETURN(apply_item_transform(stage, scene, id, box));
  return place_item_point(stage, scene, id, u, v, x, y);
}

// The position in the box is only a starting value; it is shifted until the pivot lands on the
// target.
StageResult<void> place_box_at_pivot(Stage& stage, std::string_view scene, std::int64_t id, ItemBox box,
                                     float pivot_x, float pivot_y, float target_x, float target_y) {
  return write_box_and_place(stage, scene, id, box, pivot_x, pivot_y, target_x, target_y);
}

}  // namespace corvalith::studio
