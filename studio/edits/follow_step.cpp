/*
 * Pans an item sideways so that a detected subject drifts toward the canvas centre. Each step
 * turns the item's x into the picture's left edge w, computes the wanted edge B and writes back
 * part of the difference. Without a detection only the miss counter changes.
 */
#include "studio/edits/follow_step.hpp"

#include <algorithm>
#include <cmath>

#include "base/try.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/item_box_edits.hpp"

namespace corvalith::studio {

StageResult<void> follow_step(Stage& stage, FollowTarget& target, std::optional<Detection> detection) {
  if (!detection) {
    ++target.misses;
    return {};
  }
  target.misses = 0;
  CORVALITH_TRY(ItemBox box, item_box(stage, target.scene, target.item));
  const float A = static_cast<float>(scene_picture_size(stage, target.scene).first);
  std::int64_t visible = std::int64_t{box.width} - box.crop_left - box.crop_right;
  if (visible < 2) visible = 1;
  const float V = static_cast<float>(visible);
  const float u = std::fabs(box.scale_x) * V;
  const std::uint32_t horizontal = box.alignment & 3U;
  const float w = horizontal == 1 ? box.x : horizontal == 2 ? box.x - u : box.x - 0.5F * u;
  float B = 0;
  if (u <= A) {
    B = (A - u) * 0.5F;
  } else {
    const double v2 = std::max(static_cast<double>(box.width) - box.crop_left - box.crop_right, 1.0);
    const double c = std::clamp(((detection->left + 0.5 * detection->width) * box.width - box.crop_left) / v2, 0.0, 1.0);
    // With A = 1920, u = 3840 and a centred subject (c = 0.5), B is -960. From w = 0 that exceeds
    // the threshold of 57.6, so the item moves by -240.
    B = std::clamp(0.5F * A - u * static_cast<float>(c), A - u, 0.0F);
  }
  const float moved = std::fabs(B - w) < 0.03F * A ? w : w + 0.25F * (B - w);
  if (moved == w) return {};
  // Adding a difference keeps x valid for whichever alignment the item has.
  box.x += moved - w;
  (void)set_item_box(stage, target.scene, target.item, box);  // best effort
  return {};
}

}  // namespace corvalith::studio
