// The collection's sources that are not scenes or groups, in the document's
// order, each with its kind and the scenes that show it: what the source list
// of the Studio's routes and the obs-websocket inputs read.
#pragma once

#include <vector>

#include "studio/document/stage.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

[[nodiscard]] std::vector<SourceListEntry> source_list(Stage& stage);

}  // namespace corvalith::studio
