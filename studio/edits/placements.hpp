// Edits of one item's placement on its holder's canvas, in OBS's members: "pos",
// "scale" and "bounds" (pairs "x", "y"), "rot", "align", "bounds_type" and the rest.
// Each finds the first item of the id in the scene's items and answers whether it
// did; arithmetic is in 32-bit floats and a result that isn't finite is written as
// null. A pair is always replaced by a new object holding only "x" and "y".
#pragma once

#include <cstdint>

#include "base/json/value.hpp"

namespace corvalith::studio {

bool place_item_at(json::Value& scene, std::int64_t id, float x, float y);
bool move_item_by(json::Value& scene, std::int64_t id, float dx, float dy);
// "pos" = (pos + a) − b.
bool move_item_by_difference(json::Value& scene, std::int64_t id, float ax, float ay, float bx, float by);
bool set_item_scale_unbounded(json::Value& scene, std::int64_t id, float sx, float sy);
bool replace_item(json::Value& scene, std::int64_t id, json::Value item);
// Position 0, scale 1, no rotation, top-left alignment, no bounds; crops stay.
bool reset_item_placement(json::Value& scene, std::int64_t id);
// The fifteen placement and look members the model has, copied whole.
bool copy_item_placement(json::Value& scene, std::int64_t id, const json::Value& model);

}  // namespace corvalith::studio
