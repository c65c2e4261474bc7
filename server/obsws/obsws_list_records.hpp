// How one element of the Studio's JSON becomes one element of an obs-websocket
// list: a scene item, a filter, an input kind, a scene name. Each is the body
// of one loop over the Studio's array; a skipped element answers nothing, and
// the inputs are never changed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/json/value.hpp"

namespace corvalith::server {

// The GetSceneItemList record of the item at `position` of an array of
// `count`; nothing when it has no text "name". The index counts from the
// bottom of the stack, skipped items included.
[[nodiscard]] std::optional<json::Value> scene_item_entry(const json::Value& item, std::size_t position,
                                                          std::size_t count);
// Every element gives a record, whatever it is; settings are left empty.
[[nodiscard]] json::Value filter_entry(const json::Value& filter, std::size_t position);
// An object's text "id", or a text element itself.
[[nodiscard]] std::optional<std::string> input_kind_id(const json::Value& element);
// For a "scenes" array of names.
[[nodiscard]] std::optional<std::string> scene_name_texts(const json::Value& element);
// For a "scenes" array of scene records.
[[nodiscard]] std::optional<std::string> scene_name_members(const json::Value& element);

}  // namespace corvalith::server
