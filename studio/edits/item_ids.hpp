// A scene's id bookkeeping, its size, items removed by id, and the edits of the
// "sources" list itself. Every item of a scene and of the groups it shows carries an
// integer "id" unique within that scene; the scene's "id_counter" records the
// highest id handed out.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

// On one scene or group (its items taken out and put back).
void raise_id_counter(json::Value& scene, std::int64_t floor);
void set_id_counter(json::Value& scene, std::int64_t value);
void set_scene_size(json::Value& scene, std::uint32_t cx, std::uint32_t cy);
void remove_item(json::Value& scene, std::int64_t id);
void remove_items(json::Value& scene, const std::vector<std::int64_t>& ids);
// Ids counter, counter + 1, … in list order; the counter ends one past the last id,
// "id_counter" one below it.
void renumber_items(json::Value& source, std::int64_t& counter);

// On the whole document.
void append_source(json::Value& document, const json::Value& source);
// Copies of the second to the last entry, then of the first (never called empty).
void append_sources(json::Value& document, const std::vector<json::Value>& sources);
void delete_sources_named(json::Value& document, std::string_view name);
void remove_item_and_prune(json::Value& document, std::string_view scene, std::int64_t id);

}  // namespace corvalith::studio
