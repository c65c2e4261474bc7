// A new scene item that shows a source: every placement member at its default, a
// fresh id one above everything the scene has handed out, and the scale filter the
// source's kind calls for (screens, windows and web pages are scaled bicubic).
#pragma once

#include <cstdint>
#include <optional>

#include "base/json/value.hpp"

namespace corvalith::studio {

// The new item appended on top of the scene's items; the scene's "id_counter"
// becomes its id: one above the largest of "id_counter", the floor and the items'
// ids. `item_filters` become its own "corvalith_filters" when given.
json::Value add_item_for_source(std::optional<json::Value> item_filters, std::int64_t id_floor,
                                const json::Value& source, json::Value& scene);

[[nodiscard]] json::Value new_scene_item(const json::Value& source, std::int64_t id,
                                         std::optional<json::Value> item_filters);

}  // namespace corvalith::studio
