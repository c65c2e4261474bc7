// Finding things in the Studio's JSON descriptions: lists of objects that name
// their scene, input, item or filter in "name". A list that is absent or not an
// array counts as empty; names compare as exact bytes; only an object whose
// "name" is that very string is named so.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value_fwd.hpp"

namespace corvalith::studio {

// The first element named `name`.
[[nodiscard]] const json::Value* scene_item_by_name(const json::Value* list, std::string_view name);
[[nodiscard]] const json::Value* list_find_name(const json::Value* list, std::string_view name);
[[nodiscard]] bool list_has_name(const json::Value* list, std::string_view name);
// Counts every element, objects or not.
[[nodiscard]] std::optional<std::size_t> list_position_of_name(const json::Value* list, std::string_view name);
[[nodiscard]] std::vector<std::string> list_names(const json::Value* list);
// Items of a scene named `name`, each followed by those of its own "children"
// (one level of groups only).
[[nodiscard]] std::vector<const json::Value*> items_named(const json::Value* items, std::string_view name);

// The boolean "enabled" of an object; none for anything else.
[[nodiscard]] std::optional<bool> item_enabled_flag(const json::Value* item);
// The string "kind" of an object; none for anything else.
[[nodiscard]] std::optional<std::string> item_kind(const json::Value* item);
// {"sceneItemId": the item's "id"} (null without one); none for no item or null.
[[nodiscard]] std::optional<json::Value> scene_item_id_data(const json::Value* item);

using ShortcutSplit = std::pair<std::string, std::string>;
// The "hide:" form of a shortcut key: the rest cut at its first line feed. An
// earlier result (the "show:" form) wins.
[[nodiscard]] std::optional<ShortcutSplit> split_hide_shortcut(std::optional<ShortcutSplit> earlier,
                                                                std::string_view key);

}  // namespace corvalith::studio
