/*
 * Maps the stream figures to JSON through one record form, which the conversion function relies
 * on.
 */
#include "golive/stream_stats.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {

// A member added to StreamStats must be listed here as well, or it won't reach the JSON.
CORVALITH_JSON_RECORD_FORM(StreamStats, "StreamStats", json::field("kbps", &StreamStats::kbps),
                           json::field("keyframe_interval_ms", &StreamStats::keyframe_interval_ms),
                           json::field("video_codec", &StreamStats::video_codec),
                           json::field("width", &StreamStats::width), json::field("height", &StreamStats::height),
                           json::field("fps", &StreamStats::fps))

json::Value stream_stats_to_json(const StreamStats& stats) { return json::to_value(stats); }

}  // namespace corvalith::golive
