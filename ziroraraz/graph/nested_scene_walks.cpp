/*
 * Binds the shared walk templates to the reader's EngineGraph by giving them a lookup from scene
 * name to items. The walks themselves, with their depth limit, live in the header.
 */
#include "ziroraraz/graph/nested_scene_walks.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

// Holds the graph by reference and hands out pointers into it, so the graph must outlive the walk
// and any item or path it returns. If two scenes share a name, the first is used.
struct GraphScenes {
  const EngineGraph& graph;
  const std::vector<GraphItem>* operator()(std::string_view name) const {
    const auto it = std::find_if(graph.scenes.begin(), graph.scenes.end(),
                                 [&](const GraphScene& s) { return s.name == name; });
    return it == graph.scenes.end() ? nullptr : &it->items;
  }
};

}  // namespace

void scene_sources(const EngineGraph& graph, std::string_view name, std::uint32_t depth, std::set<SourceId>& out) {
  walk_scene_sources(GraphScenes{graph}, name, depth, out);
}

const GraphItem* find_item_path(const EngineGraph& graph, std::string_view name, ItemId wanted, std::uint32_t depth,
                                std::vector<const GraphItem*>& path) {
  return walk_find_item_path(GraphScenes{graph}, name, wanted, depth, path);
}

void scene_show_markers(const EngineGraph& graph, std::string_view name, std::uint32_t depth,
                        std::array<bool, 2>& markers) {
  walk_show_markers(GraphScenes{graph}, name, depth, markers);
}

}  // namespace corvalith::ziroraraz
