/*
 * Rewrites item lists inside the JSON values it is given. fit_group_box shifts a group's items
 * into a new box, and ungroup_into_scene replaces a group's item by the group's children, using a
 * GroupPlacement worked out while that item was still in the scene. Lists run from bottom to top,
 * so the last element is the topmost.
 */
#include "studio/edits/group_placements.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "studio/document/document_reading.hpp"
#include "studio/edits/item_list.hpp"

namespace corvalith::studio {

namespace {

// Any other text counts as no restriction, the same as a missing key.
std::optional<std::string_view> restriction(const Value& item) {
  const auto show = text_member(item, "corvalith_show");
  if (show && (*show == "stream" || *show == "recording")) return show;
  return std::nullopt;
}

}  // namespace

void fit_group_box(Value& group, float dx, float dy, std::uint32_t width, std::uint32_t height) {
  edit_scene_items(group, [&](Value& items, Value& settings) {
    for (auto& item : items) {
      if (!item.is_object()) continue;
      item["pos"] = float_pair(float_member(item, "pos", "x", 0) - dx, float_member(item, "pos", "y", 0) - dy);
    }
    settings["cx"] = width;
    settings["cy"] = height;
    settings["custom_size"] = true;
  });
}

void ungroup_into_scene(Value& scene, Value children, const GroupPlacement& group) {
  edit_scene_items(scene, [&](Value& items, Value& settings) {
    // OBS writes its backups of the group's items just below the group's item; they
    // go with it, as the items they copy are about to be real items of the scene.
    Value kept = Value::array();
    for (auto& item : items) {
      if (item_has_id(item, group.item_id)) {
        while (!kept.empty() && is_group_item_backup(kept.back())) kept.erase(kept.size() - 1);
      } else {
        kept.push_back(std::move(item));
      }
    }
    items = std::move(kept);
    std::size_t at = items.size();
    // Walks down from the top past top_index real items; backups are passed without being counted.
    // With [A, B, C] left and top_index 1, C is passed and the children go in at 2, between B and
    // C.
    for (std::size_t above = group.top_index; above > 0 && at > 0;) {
      if (!is_group_item_backup(items[--at])) --above;
    }
    std::int64_t next = std::max<std::int64_t>(0, signed_integer(member(settings, "id_counter")).value_or(0));
    // Starting above both the counter and the ids in use keeps new ids unique even when the stored
    // counter lags behind.
    for (const auto& item : items) next = std::max(next, signed_integer(member(item, "id")).value_or(0));
    const auto& [a, b, c, d, e, f] = group.matrix;
    const auto outer = restriction(group.item);
    std::size_t k = 0;
    if (children.is_array()) {
      for (auto& child : children) {
        if (child.is_object()) {
          const float x = float_member(child, "pos", "x", 0), y = float_member(child, "pos", "y", 0);
          child["pos"] = float_pair(a * x + c * y + e, b * x + d * y + f);
          child["scale"] = float_pair(float_member(child, "scale", "x", 1) * group.scale_x,
                                      float_member(child, "scale", "y", 1) * group.scale_y);
          // Bounds are sizes, so a mirrored group must not turn them negative.
          child["bounds"] = float_pair(float_member(child, "bounds", "x", 0) * std::fabs(group.scale_x),
                                       float_member(child, "bounds", "y", 0) * std::fabs(group.scale_y));
          // fmod keeps the sign of its input: 300 + 90 gives 30 at once, while -30 has to be
          // raised to 330.
          float r = std::fmod(float_member(child, "rot", 0) + group.rotation, 360.0F);
          if (r < 0) r += 360.0F;
          child["rot"] = float_value(r);
          const auto inner = restriction(child);
          if (!outer && !inner) {
            child.erase("corvalith_show");
          } else if (outer && !inner) {
            child["corvalith_show"] = std::string(*outer);
          } else if (outer && inner && *outer != *inner) {
            child["visible"] = false;  // the group hides what only the other output shows
          }
          child["id"] = integer_value(++next);
        }
        // Adding k keeps the children in their own stacking order. An entry that is not an object
        // is carried over unchanged and takes no id.
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at + k, items.size())), std::move(child));
        ++k;
      }
    }
    settings["id_counter"] = integer_value(next);
  });
}

}  // namespace corvalith::studio
