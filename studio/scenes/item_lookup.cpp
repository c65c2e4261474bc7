/*
 * Reads names, flags and ids out of JSON whose shape is not taken for granted: types are checked
 * before values are taken, and a mismatch gives null, nullopt or an empty list instead of an
 * error. The searches share one name test, named(), and list_find_name carries both
 * scene_item_by_name and list_has_name. Elements are returned as pointers into the caller's JSON,
 * so they are good only while that JSON lives and is not changed.
 */
#include "studio/scenes/item_lookup.hpp"

#include "base/json/value.hpp"

namespace corvalith::studio {

namespace {

bool named(const json::Value& v, std::string_view name) {
  if (!v.is_object()) return false;
  auto it = v.find("name");
  return it != v.end() && it->is_string() && it->get_ref<const std::string&>() == name;
}

bool is_list(const json::Value* list) { return list != nullptr && list->is_array(); }

}  // namespace

const json::Value* list_find_name(const json::Value* list, std::string_view name) {
  if (!is_list(list)) return nullptr;
  for (const auto& e : *list) {
    if (named(e, name)) return &e;
  }
  return nullptr;
}

const json::Value* scene_item_by_name(const json::Value* list, std::string_view name) {
  return list_find_name(list, name);
}

bool list_has_name(const json::Value* list, std::string_view name) { return list_find_name(list, name) != nullptr; }

// Uses the same test and order as list_find_name, so the position is that of the element it would
// return.
std::optional<std::size_t> list_position_of_name(const json::Value* list, std::string_view name) {
  if (!is_list(list)) return std::nullopt;
  for (std::size_t k = 0; k < list->size(); ++k) {
    if (named((*list)[k], name)) return k;
  }
  return std::nullopt;
}

// Keeps list order and duplicates but skips nameless elements, so an index into this result need
// not match list_position_of_name.
std::vector<std::string> list_names(const json::Value* list) {
  std::vector<std::string> out;
  if (!is_list(list)) return out;
  for (const auto& e : *list) {
    if (!e.is_object()) continue;
    auto it = e.find("name");
    if (it != e.end() && it->is_string()) out.push_back(it->get<std::string>());
  }
  return out;
}

std::vector<const json::Value*> items_named(const json::Value* items, std::string_view name) {
  std::vector<const json::Value*> out;
  if (!is_list(items)) return out;
  for (const auto& item : *items) {
    if (named(item, name)) out.push_back(&item);
    // A group is searched even when its own name does not match; children of children are not
    // looked at.
    if (!item.is_object()) continue;
    auto children = item.find("children");
    if (children == item.end() || !children->is_array()) continue;
    for (const auto& child : *children) {
      if (named(child, name)) out.push_back(&child);
    }
  }
  return out;
}

std::optional<bool> item_enabled_flag(const json::Value* item) {
  if (item == nullptr || !item->is_object()) return std::nullopt;
  auto it = item->find("enabled");
  if (it == item->end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::string> item_kind(const json::Value* item) {
  if (item == nullptr || !item->is_object()) return std::nullopt;
  auto it = item->find("kind");
  if (it == item->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Only a missing or null item gives nullopt; any other value that is not an object, such as 5,
// still gives an object with a null id.
std::optional<json::Value> scene_item_id_data(const json::Value* item) {
  if (item == nullptr || item->is_null()) return std::nullopt;
  json::Value id = nullptr;
  if (item->is_object()) {
    if (auto it = item->find("id"); it != item->end()) id = *it;
  }
  return json::Value{{"sceneItemId", std::move(id)}};
}

std::optional<ShortcutSplit> split_hide_shortcut(std::optional<ShortcutSplit> earlier, std::string_view key) {
  if (earlier) return earlier;
  constexpr std::string_view kHide = "hide:";
  if (!key.starts_with(kHide)) return std::nullopt;
  auto rest = key.substr(kHide.size());
  // For "hide:Main\nCam\nX" the cut falls at 4, giving "Main" and "Cam\nX"; later line feeds stay
  // in the second part, and either part may be empty.
  auto lf = rest.find('\n');
  if (lf == std::string_view::npos) return std::nullopt;
  return ShortcutSplit{std::string(rest.substr(0, lf)), std::string(rest.substr(lf + 1))};
}

}  // namespace corvalith::studio
