/*
 * Finds, inserts and changes the items of one scene. The edits hand a lambda to edit_scene_items,
 * which lends it the item array and puts it back when the lambda returns, so a pointer from
 * item_by_id is used only inside that lambda. What has to outlive the edit is returned as a copy.
 */
#include "studio/edits/item_list.hpp"

#include <algorithm>

#include "studio/document/document_reading.hpp"
#include "studio/document/picture_bounds.hpp"

namespace corvalith::studio {

Value* item_by_id(Value& items, std::int64_t id) {
  if (!items.is_array()) return nullptr;
  for (auto& item : items) {
    if (item_has_id(item, id)) return &item;
  }
  return nullptr;
}

const Value* item_by_id(const Value& items, std::int64_t id) {
  if (!items.is_array()) return nullptr;
  for (const auto& item : items) {
    if (item_has_id(item, id)) return &item;
  }
  return nullptr;
}

void insert_item_after(Value& scene, Value item, std::int64_t anchor) {
  edit_scene_items(scene, [&](Value& items, Value&) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (item_has_id(items[k], anchor)) {
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(k + 1), std::move(item));
        // Stops at the first match: item has been moved from, and a second item with the same id
        // must not insert it again.
        return;
      }
    }
    items.push_back(std::move(item));
  });
}

void append_item(Value& scene, Value item) {
  edit_scene_items(scene, [&](Value& items, Value&) { items.push_back(std::move(item)); });
}

// The counter is written as given, even when it is lower than the stored one; raise_id_counter is
// the edit that never lowers it.
void append_item_with_counter(Value& scene, Value item, std::int64_t counter) {
  edit_scene_items(scene, [&](Value& items, Value& settings) {
    items.push_back(std::move(item));
    settings["id_counter"] = integer_value(counter);
  });
}

// Even when this returns false, the scene has been through edit_scene_items and may have gained
// empty "settings" and "items".
bool set_item_key(Value& scene, std::string_view key, Value value, std::int64_t id) {
  return edit_scene_items(scene, [&](Value& items, Value&) {
    Value* item = item_by_id(items, id);
    if (item == nullptr) return false;
    (*item)[std::string(key)] = std::move(value);
    return true;
  });
}

void item_transform_fields(Value& item, const ItemBox& box, std::uint32_t bounds_type) {
  if (!item.is_object()) return;
  // Keeps a crop between 0 and kLargestPicture: -3 becomes 0 and 8 stays 8. The clamp works in 64
  // bits and comes before the cast, since a negative number cast to unsigned would turn huge.
  const auto crop = [](std::int32_t c) {
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(c, 0, kLargestPicture));
  };
  item["pos"] = float_pair(box.x, box.y);
  item["rot"] = float_value(box.rotation);
  item["scale"] = float_pair(box.scale_x, box.scale_y);
  item["align"] = box.alignment;
  item["bounds_type"] = bounds_type;
  item["bounds_align"] = box.bounds_alignment;
  item["bounds"] = float_pair(box.bounds_width, box.bounds_height);
  item["crop_left"] = crop(box.crop_left);
  item["crop_top"] = crop(box.crop_top);
  item["crop_right"] = crop(box.crop_right);
  item["crop_bottom"] = crop(box.crop_bottom);
}

std::optional<Value> write_item_transform(Value& scene, std::int64_t id, const ItemBox& box,
                                          std::uint32_t bounds_type) {
  return edit_scene_items(scene, [&](Value& items, Value&) -> std::optional<Value> {
    Value* item = item_by_id(items, id);
    if (item == nullptr) return std::nullopt;
    item_transform_fields(*item, box, bounds_type);
    // Copied while the item is still in the working array, before that array moves back into the
    // scene.
    return *item;
  });
}

}  // namespace corvalith::studio
