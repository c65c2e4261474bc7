// Walks over a scene and every scene nested in it: the sources it shows, the path to
// one item, and whether it holds stream-only or recording-only items. Each stops
// descending 8 levels below its start, which also cuts a scene that holds itself.
//
// One set of walks serves every graph of scenes: the graph the reader builds and the
// scenes the engine keeps. `items_of(name)` gives a scene's items (null: no such
// scene); an item's fields are read through `SceneWalkItem<Item>`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ziroraraz/graph/engine_graph.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint32_t kDeepestNesting = 8;

// Specialised per item type: nested(item) (the scene it shows, or null), source(item),
// id(item), visible(item), show(item) (ShowOn) and followable(item) (its scene was found).
template <typename Item>
struct SceneWalkItem;

template <>
struct SceneWalkItem<GraphItem> {
  static const std::optional<std::string>& nested(const GraphItem& i) { return i.scene; }
  static SourceId source(const GraphItem& i) { return i.source; }
  static ItemId id(const GraphItem& i) { return i.id; }
  static bool visible(const GraphItem& i) { return i.visible; }
  static ShowOn show(const GraphItem& i) { return i.show; }
  // The reader keeps only items whose source or scene it found.
  static bool followable(const GraphItem&) { return true; }
};

template <typename ItemsOf>
void walk_scene_sources(const ItemsOf& items_of, std::string_view name, std::uint32_t depth, std::set<SourceId>& out) {
  const auto* items = items_of(name);
  if (items == nullptr) return;
  for (const auto& item : *items) {
    using W = SceneWalkItem<std::remove_cvref_t<decltype(item)>>;
    if (!W::visible(item)) continue;
    if (!W::nested(item)) {
      out.insert(W::source(item));
    } else if (depth < kDeepestNesting) {
      walk_scene_sources(items_of, *W::nested(item), depth + 1, out);
    }
  }
}

template <typename ItemsOf, typename Item>
const Item* walk_find_item_path(const ItemsOf& items_of, std::string_view name, ItemId wanted, std::uint32_t depth,
                                std::vector<const Item*>& path) {
  using W = SceneWalkItem<Item>;
  const std::vector<Item>* items = items_of(name);
  if (items == nullptr) return nullptr;
  for (const auto& item : *items)
    if (W::id(item) == wanted) return &item;
  if (depth >= kDeepestNesting) return nullptr;
  for (const auto& item : *items) {
    if (!W::nested(item) || !W::followable(item)) continue;
    path.push_back(&item);
    if (const auto* found = walk_find_item_path(items_of, *W::nested(item), wanted, depth + 1, path)) return found;
    path.pop_back();
  }
  return nullptr;
}

template <typename ItemsOf>
void walk_show_markers(const ItemsOf& items_of, std::string_view name, std::uint32_t depth,
                       std::array<bool, 2>& markers) {
  const auto* items = items_of(name);
  if (items == nullptr) return;
  for (const auto& item : *items) {
    using W = SceneWalkItem<std::remove_cvref_t<decltype(item)>>;
    if (!W::visible(item)) continue;
    if (W::show(item) == ShowOn::StreamOnly) markers[0] = true;
    if (W::show(item) == ShowOn::RecordingOnly) markers[1] = true;
    if (W::nested(item) && depth < kDeepestNesting) walk_show_markers(items_of, *W::nested(item), depth + 1, markers);
  }
}

// Whether the scene holds a visible item that is not a scene and shows on `target`
// (Both: on any side), found through visible nested scenes that show on it. At the
// deepest level only the scene's own items count.
template <typename ItemsOf>
bool walk_shows_on(const ItemsOf& items_of, std::string_view name, std::uint32_t depth, ShowOn target) {
  const auto* items = items_of(name);
  if (items == nullptr) return false;
  for (const auto& item : *items) {
    using W = SceneWalkItem<std::remove_cvref_t<decltype(item)>>;
    const auto show = W::show(item);
    if (!W::visible(item) || (show != ShowOn::Both && target != ShowOn::Both && show != target)) continue;
    if (!W::nested(item)) return true;
    if (depth < kDeepestNesting && walk_shows_on(items_of, *W::nested(item), depth + 1, target)) return true;
  }
  return false;
}

// Whether the scene holds a visible item meant only for the side other than `target`
// (Both: never), through nested scenes that show nothing on `target` themselves; a
// scene with such items draws apart for each side.
template <typename ItemsOf>
bool walk_has_items_elsewhere(const ItemsOf& items_of, std::string_view name, std::uint32_t depth, ShowOn target) {
  const auto* items = items_of(name);
  if (items == nullptr || items->empty()) return false;
  for (const auto& item : *items) {
    using W = SceneWalkItem<std::remove_cvref_t<decltype(item)>>;
    if (!W::visible(item)) continue;
    const auto show = W::show(item);
    if (depth >= kDeepestNesting) {
      // Deeper nesting is not followed: only this scene's own items count.
      if (target == ShowOn::StreamOnly ? show == ShowOn::RecordingOnly
                                       : target == ShowOn::RecordingOnly && show == ShowOn::StreamOnly) {
        return true;
      }
    } else if (show != ShowOn::Both && target != ShowOn::Both) {
      if (show != target) return true;
    } else if (W::nested(item) && walk_has_items_elsewhere(items_of, *W::nested(item), depth + 1, target) &&
               !walk_shows_on(items_of, *W::nested(item), depth + 1, target)) {
      return true;
    }
  }
  return false;
}

// The walks over the reader's graph.
// Adds the visible sources; callers start at depth 0 and may gather several scenes in one set.
void scene_sources(const EngineGraph& graph, std::string_view scene, std::uint32_t depth, std::set<SourceId>& out);

// The item, visible or not; `path` then holds the nested-scene items from `scene`
// inward. Not found: nothing, with `path` as it was.
[[nodiscard]] const GraphItem* find_item_path(const EngineGraph& graph, std::string_view scene, ItemId item,
                                              std::uint32_t depth, std::vector<const GraphItem*>& path);

// markers[0]: a visible stream-only item; markers[1]: a visible recording-only one.
// Only ever sets them.
void scene_show_markers(const EngineGraph& graph, std::string_view scene, std::uint32_t depth,
                        std::array<bool, 2>& markers);

}  // namespace corvalith::ziroraraz
