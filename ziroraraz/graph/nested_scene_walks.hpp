// Walks over a scene and every scene nested in it: the sources it shows, the path to
// one item, and whether it holds stream-only or recording-only items. Each stops
// descending 8 levels below its start, which also cuts a scene that holds itself.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "ziroraraz/graph/engine_graph.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint32_t kDeepestNesting = 8;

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
