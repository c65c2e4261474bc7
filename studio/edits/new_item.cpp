/*
 * Builds a complete scene item for a source and appends it under a fresh id. add_item_for_source
 * picks the id and records it in the counter, then new_scene_item fills in the members from the
 * source's name, uuid and kind. The item is created and the counter changed within one
 * edit_scene_items call, so they go back into the scene together.
 */
#include "studio/edits/new_item.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "studio/document/document_reading.hpp"
#include "studio/edits/item_list.hpp"

namespace corvalith::studio {

namespace {

// Compared with the whole kind string, so a kind with a suffix or another spelling gets "disable".
constexpr std::array<std::string_view, 11> kBicubicKinds = {
    "screen_capture",   "window_capture",  "display_capture",
    "monitor_capture",  "browser_source",  "xshm_input",
    "xcomposite_input", "pipewire-screen-capture-source", "pipewire-window-capture-source",
    "pipewire-desktop-capture-source", "corvalith_web_text"};

}  // namespace

Value new_scene_item(const Value& source, std::int64_t id, std::optional<Value> item_filters) {
  Value item = Value::object();
  item["name"] = std::string(name_of(source));
  const Value* uuid = member(source, "uuid");
  // A source without a uuid still gives the item a "source_uuid" member, set to null.
  item["source_uuid"] = uuid != nullptr ? *uuid : Value();
  item["id"] = integer_value(id);
  item["visible"] = true;
  item["locked"] = false;
  item["rot"] = 0.0;
  item["pos"] = float_pair(0, 0);
  item["scale"] = float_pair(1, 1);
  item["align"] = 5;
  item["bounds_type"] = 0;
  item["bounds_align"] = 0;
  item["bounds"] = float_pair(0, 0);
  for (const auto crop : {"crop_left", "crop_top", "crop_right", "crop_bottom"}) item[crop] = 0;
  const auto kind = kind_of(source);
  const bool bicubic = std::find(kBicubicKinds.begin(), kBicubicKinds.end(), kind) != kBicubicKinds.end();
  item["scale_filter"] = bicubic ? "bicubic" : "disable";
  item["blend_method"] = "default";
  item["blend_type"] = "normal";
  item["group_item_backup"] = false;
  // Filters that were given but aren't an array become an empty list; filters not given leave the
  // member out.
  if (item_filters) item["corvalith_filters"] = item_filters->is_array() ? std::move(*item_filters) : Value::array();
  return item;
}

Value add_item_for_source(std::optional<Value> item_filters, std::int64_t id_floor, const Value& source,
                          Value& scene) {
  return edit_scene_items(scene, [&](Value& items, Value& settings) {
    // Negative ids and counters never lower the new id: ids start at 1.
    std::int64_t most = std::max<std::int64_t>({0, signed_integer(member(settings, "id_counter")).value_or(0), id_floor});
    // The items are searched too because the counter may lag behind them: with a counter of 4, a
    // floor of 6 and ids 2 and 9, the new id is 10. An id that isn't an integer counts as 0.
    for (const auto& item : items) most = std::max(most, signed_integer(member(item, "id")).value_or(0));
    const std::int64_t id = most + 1;
    settings["id_counter"] = integer_value(id);
    Value item = new_scene_item(source, id, std::move(item_filters));
    // Appended as a copy, so the caller gets its own value and no reference into the scene.
    items.push_back(item);
    return item;
  });
}

}  // namespace corvalith::studio
