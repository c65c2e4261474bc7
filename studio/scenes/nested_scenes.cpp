/*
 * Walks an item tree depth first, appending to the caller's list without clearing it.
 */
#include "studio/scenes/nested_scenes.hpp"

#include "base/json/value.hpp"

namespace corvalith::studio {

void collect_visible_nested_scenes(const json::Value& items, std::vector<NestedScene>& found, std::uint32_t depth) {
  if (!items.is_array()) return;
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    const auto visible = item.find("visible");
    // Only a real boolean false hides an item; a missing or oddly typed "visible" counts as shown.
    if (visible != item.end() && visible->is_boolean() && !visible->get<bool>()) continue;
    const auto kind = item.find("kind");
    const auto name = item.find("name");
    if (kind != item.end() && *kind == "scene" && name != item.end() && name->is_string()) {
      found.push_back({name->get<std::string>(), depth + 1});
    }
    // Children of a scene item, even a nameless one, are walked too, at the unchanged depth.
    if (const auto children = item.find("children"); children != item.end()) {
      collect_visible_nested_scenes(*children, found, depth);
    }
  }
}

}  // namespace corvalith::studio
