// The collection's sources that are not scenes or groups, in the document's
// order, each with its kind and the scenes and groups whose items show it: what the
// audio mixer, the source list of the Studio's routes and the obs-websocket inputs
// read.
#pragma once

#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

[[nodiscard]] std::vector<SourceListEntry> audio_view_sources(const json::Value& sources);
[[nodiscard]] std::vector<SourceListEntry> source_list(Stage& stage);

}  // namespace corvalith::studio
