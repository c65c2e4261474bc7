/*
 * Changes the placement of one scene item directly in the scene's JSON value. Each edit goes
 * through on_item, which finds the item by its id and hands it to a small function that overwrites
 * members. When the id isn't found, that function isn't run and the caller gets false.
 */
#include "studio/edits/placements.hpp"

#include "studio/document/document_reading.hpp"
#include "studio/edits/item_list.hpp"

namespace corvalith::studio {

namespace {

// The edit runs at most once per call, which is why replace_item can move its value out inside it.
template <class F>
bool on_item(Value& scene, std::int64_t id, F&& edit) {
  return edit_scene_items(scene, [&](Value& items, Value&) {
    Value* item = item_by_id(items, id);
    if (item == nullptr) return false;
    edit(*item);
    return true;
  });
}

}  // namespace

bool place_item_at(Value& scene, std::int64_t id, float x, float y) {
  return on_item(scene, id, [&](Value& item) { item["pos"] = float_pair(x, y); });
}

bool move_item_by(Value& scene, std::int64_t id, float dx, float dy) {
  return on_item(scene, id, [&](Value& item) {
    // A missing coordinate counts as 0, so an item without "pos" ends up at (dx, dy).
    item["pos"] = float_pair(dx + float_member(item, "pos", "x", 0), dy + float_member(item, "pos", "y", 0));
  });
}

bool move_item_by_difference(Value& scene, std::int64_t id, float ax, float ay, float bx, float by) {
  return on_item(scene, id, [&](Value& item) {
    // The order of the operations is kept as written because 32-bit floats round after each step,
    // so adding (a - b) could give a slightly different position.
    item["pos"] = float_pair((float_member(item, "pos", "x", 0) + ax) - bx, (float_member(item, "pos", "y", 0) + ay) - by);
  });
}

bool set_item_scale_unbounded(Value& scene, std::int64_t id, float sx, float sy) {
  return on_item(scene, id, [&](Value& item) {
    // With a bounds type set, the size would come from the bounds and not from the scale.
    item["bounds_type"] = 0U;
    item["scale"] = float_pair(sx, sy);
  });
}

bool replace_item(Value& scene, std::int64_t id, Value replacement) {
  return on_item(scene, id, [&](Value& item) { item = std::move(replacement); });
}

bool reset_item_placement(Value& scene, std::int64_t id) {
  return on_item(scene, id, [&](Value& item) {
    item["pos"] = float_pair(0, 0);
    item["scale"] = float_pair(1, 1);
    item["rot"] = 0.0;
    // In OBS's alignment bits 5 is left (1) plus top (4).
    item["align"] = 5U;
    item["bounds_type"] = 0U;
  });
}

bool copy_item_placement(Value& scene, std::int64_t id, const Value& model) {
  static constexpr const char* kMembers[] = {"pos",        "rot",        "scale",       "align",       "bounds_type",
                                             "bounds_align", "bounds",   "crop_left",   "crop_top",    "crop_right",
                                             "crop_bottom", "scale_filter", "blend_type", "blend_method",
                                             "corvalith_show"};
  return on_item(scene, id, [&](Value& item) {
    for (const auto* key : kMembers) {
      // A member the model lacks is left on the item as it was, not removed.
      if (const Value* v = member(model, key)) item[key] = *v;
    }
  });
}

}  // namespace corvalith::studio
