// What the stream the destinations of one picture receive looks like, from the
// hub that describes it best: the picture's own hub while it is live, else the
// first live hub of that picture, else (main picture) the lighter stream's.
#pragma once

#include <memory>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "golive/hub/media_hub.hpp"

namespace corvalith::engine {

// A header says something of the picture; kbps alone does not.
[[nodiscard]] bool has_stream_header(const golive::StreamStats& stats);

[[nodiscard]] golive::StreamStats canvas_stream_header(const std::vector<NamedHub>& hubs, GoLiveState& state,
                                                       const golive::MediaHub& own_hub, bool vertical,
                                                       bool allow_light);

}  // namespace corvalith::engine
