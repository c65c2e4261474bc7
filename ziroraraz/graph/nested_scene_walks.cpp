#include "ziroraraz/graph/nested_scene_walks.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

const GraphScene* scene_named(const EngineGraph& graph, std::string_view name) {
  const auto it = std::find_if(graph.scenes.begin(), graph.scenes.end(),
                               [&](const GraphScene& s) { return s.name == name; });
  return it == graph.scenes.end() ? nullptr : &*it;
}

}  // namespace

void scene_sources(const EngineGraph& graph, std::string_view name, std::uint32_t depth, std::set<SourceId>& out) {
  const auto* scene = scene_named(graph, name);
  if (scene == nullptr) return;
  for (const auto& item : scene->items) {
    if (!item.visible) continue;
    if (!item.scene) {
      out.insert(item.source);
    } else if (depth < kDeepestNesting) {
      scene_sources(graph, *item.scene, depth + 1, out);
    }
  }
}

// The reader keeps only items whose source or scene it found, so every nested-scene
// item here may be followed.
const GraphItem* find_item_path(const EngineGraph& graph, std::string_view name, ItemId wanted, std::uint32_t depth,
                                std::vector<const GraphItem*>& path) {
  const auto* scene = scene_named(graph, name);
  if (scene == nullptr) return nullptr;
  for (const auto& item : scene->items)
    if (item.id == wanted) return &item;
  if (depth >= kDeepestNesting) return nullptr;
  for (const auto& item : scene->items) {
    if (!item.scene) continue;
    path.push_back(&item);
    if (const auto* found = find_item_path(graph, *item.scene, wanted, depth + 1, path)) return found;
    path.pop_back();
  }
  return nullptr;
}

void scene_show_markers(const EngineGraph& graph, std::string_view name, std::uint32_t depth,
                        std::array<bool, 2>& markers) {
  const auto* scene = scene_named(graph, name);
  if (scene == nullptr) return;
  for (const auto& item : scene->items) {
    if (!item.visible) continue;
    if (item.show == ShowOn::StreamOnly) markers[0] = true;
    if (item.show == ShowOn::RecordingOnly) markers[1] = true;
    if (item.scene && depth < kDeepestNesting) scene_show_markers(graph, *item.scene, depth + 1, markers);
  }
}

}  // namespace corvalith::ziroraraz
