// The items of one scene or group, edited in place: the scene's "settings" and its
// "items" array are taken out, worked on and put back, so after any item edit the
// scene has "settings" as an object holding "items" as an array, whatever it held
// before. Items are stored bottom first; the last one is drawn on top. An item is
// found by id: the first object whose "id" is that integer (see item_has_id).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

// The operation gets the working items (an array) and the working settings (an
// object without "items").
template <class F>
auto edit_scene_items(json::Value& scene, F&& operation) {
  json::Value settings = json::Value::object();
  if (scene.is_object()) {
    if (auto it = scene.find("settings"); it != scene.end() && it->is_object()) settings = std::move(*it);
  }
  json::Value items = json::Value::array();
  if (auto it = settings.find("items"); it != settings.end()) {
    if (it->is_array()) items = std::move(*it);
    settings.erase(it);
  }
  struct PutBack {
    json::Value& scene;
    json::Value& settings;
    json::Value& items;
    ~PutBack() {
      settings["items"] = std::move(items);
      if (scene.is_null()) scene = json::Value::object();
      if (scene.is_object()) scene["settings"] = std::move(settings);
    }
  } put_back{scene, settings, items};
  return std::invoke(operation, items, settings);
}

// The first item of the list with the id, or null.
[[nodiscard]] json::Value* item_by_id(json::Value& items, std::int64_t id);
[[nodiscard]] const json::Value* item_by_id(const json::Value& items, std::int64_t id);

void insert_item_after(json::Value& scene, json::Value item, std::int64_t anchor);
void append_item(json::Value& scene, json::Value item);
void append_item_with_counter(json::Value& scene, json::Value item, std::int64_t counter);
// False (the value dropped) when no item has the id.
bool set_item_key(json::Value& scene, std::string_view key, json::Value value, std::int64_t id);

// Writes the box's transform onto an item: "pos", "rot", "scale", "align",
// "bounds_type" (the number given), "bounds_align", "bounds" and the four crops.
// A float that isn't finite is written as null, a negative crop as 0; other members
// of the item stay.
void item_transform_fields(json::Value& item, const ItemBox& box, std::uint32_t bounds_type);
// The same on the item of that id; a copy of the changed item, or none.
std::optional<json::Value> write_item_transform(json::Value& scene, std::int64_t id, const ItemBox& box,
                                                std::uint32_t bounds_type);

}  // namespace corvalith::studio
