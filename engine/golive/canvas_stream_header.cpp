/*
 * Tries hubs in order of preference and returns the stats of the first that will do. A live own
 * hub answers at once, header or not; the later candidates must pass has_stream_header, and the
 * own hub's stats are the last resort.
 */
#include "engine/golive/canvas_stream_header.hpp"

namespace corvalith::engine {

bool has_stream_header(const golive::StreamStats& stats) {
  return stats.width || stats.height || stats.fps || stats.video_codec || stats.keyframe_interval_ms;
}

golive::StreamStats canvas_stream_header(const std::vector<NamedHub>& hubs, GoLiveState& state,
                                         const golive::MediaHub& own_hub, bool vertical, bool allow_light) {
  if (hub_is_live(own_hub)) return golive::hub_stream_stats(own_hub);
  for (const auto& h : hubs) {
    // The lighter hub is passed over when not allowed, so that it can't end the scan.
    if (h.vertical != vertical || (!allow_light && h.name == kLightHub) || !hub_is_live(*h.hub)) continue;
    // The first live hub ends the scan, even with nothing to tell yet.
    auto stats = golive::hub_stream_stats(*h.hub);
    if (has_stream_header(stats)) return stats;
    break;
  }
  if (!vertical) {
    // This may add the hub to the state; one that isn't live falls through to the own hub.
    const auto light = get_or_create_hub(state, std::string(kLightHub), false);
    if (hub_is_live(*light)) {
      auto stats = golive::hub_stream_stats(*light);
      if (has_stream_header(stats)) return stats;
    }
  }
  return golive::hub_stream_stats(own_hub);
}

}  // namespace corvalith::engine
