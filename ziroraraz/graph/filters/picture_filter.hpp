// The first stop for every filter of a source or an item: a picture filter becomes
// effects on the owner's list (masks and background removal also add a companion
// source to the graph); anything else is left for the sound side.
#pragma once

#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "ziroraraz/graph/engine_graph.hpp"
#include "ziroraraz/graph/graph_reading.hpp"

namespace corvalith::ziroraraz {

// True when the filter was dealt with here (an effect added, the filter switched
// off, or a note written instead); false, with nothing changed, when it is not a
// picture filter.
[[nodiscard]] bool read_picture_filter(const json::Value& filter, std::string_view owner, SourceId& next_id,
                                       std::vector<Effect>& effects, EngineGraph& graph,
                                       const GraphReadServices& services);

}  // namespace corvalith::ziroraraz
