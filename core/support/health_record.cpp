/*
 * Ties the members of three stream health types to their JSON keys, so that the JSON layer can
 * handle them without code of their own. A stream record is the outer type: its destinations and
 * its destination log are lists of the other two. Key and member are given separately, so renaming
 * a member in C++ leaves the JSON alone, while changing a quoted key changes the data format.
 */
#include "core/support/health_record.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

// The platform is free text here, whereas the stream record lists Platform values. Dropped and
// total frames are both kept as counts, so a share can be worked out for the destination by
// itself: 25 of 1000 is 2.5%.
CORVALITH_JSON_RECORD_FORM(DestinationHealthSnapshot, "DestinationHealthSnapshot",
                           json::field("platform", &DestinationHealthSnapshot::platform),
                           json::field("target", &DestinationHealthSnapshot::target),
                           json::field("state", &DestinationHealthSnapshot::state),
                           json::field("kbps", &DestinationHealthSnapshot::kbps),
                           json::field("dropped_frames", &DestinationHealthSnapshot::dropped_frames),
                           json::field("total_frames", &DestinationHealthSnapshot::total_frames),
                           json::field("rtt_ms", &DestinationHealthSnapshot::rtt_ms, json::kDefault),
                           json::field("lost_pct", &DestinationHealthSnapshot::lost_pct, json::kDefault),
                           json::field("reconnects", &DestinationHealthSnapshot::reconnects),
                           json::field("last_error", &DestinationHealthSnapshot::last_error, json::kDefault));

// An entry pairs a moment with an on or off flag, so a destination's course is read from
// successive entries rather than from one record.
CORVALITH_JSON_RECORD_FORM(DestinationEvent, "DestinationEvent",
                           json::field("id", &DestinationEvent::id),
                           json::field("name", &DestinationEvent::name),
                           json::field("at", &DestinationEvent::at),
                           json::field("on", &DestinationEvent::on));

// Frame figures are stored as raw counts, and percentages are worked out later against
// rendered_frames: 20 skipped of 1000 is 2.0%. A new member needs a line here as well, or it will
// be absent from the JSON.
CORVALITH_JSON_RECORD_FORM(StreamHealthRecord, "StreamHealthRecord",
                           json::field("id", &StreamHealthRecord::id),
                           json::field("started_at", &StreamHealthRecord::started_at),
                           json::field("ended_at", &StreamHealthRecord::ended_at, json::kDefault),
                           json::field("duration_s", &StreamHealthRecord::duration_s),
                           json::field("platforms", &StreamHealthRecord::platforms),
                           json::field("live", &StreamHealthRecord::live),
                           json::field("unclean_end", &StreamHealthRecord::unclean_end),
                           json::field("fps_target", &StreamHealthRecord::fps_target),
                           json::field("canvas", &StreamHealthRecord::canvas),
                           json::field("encoder_id", &StreamHealthRecord::encoder_id, json::kDefault),
                           json::field("sample_rate_hz", &StreamHealthRecord::sample_rate_hz),
                           json::field("dropped_frames", &StreamHealthRecord::dropped_frames),
                           json::field("skipped_frames", &StreamHealthRecord::skipped_frames),
                           json::field("lagged_frames", &StreamHealthRecord::lagged_frames),
                           json::field("rendered_frames", &StreamHealthRecord::rendered_frames),
                           json::field("avg_fps", &StreamHealthRecord::avg_fps),
                           json::field("cpu_pct", &StreamHealthRecord::cpu_pct),
                           json::field("memory_mb", &StreamHealthRecord::memory_mb),
                           json::field("frame_ms", &StreamHealthRecord::frame_ms),
                           json::field("destinations", &StreamHealthRecord::destinations),
                           json::field("issues", &StreamHealthRecord::issues),
                           json::field("destination_log", &StreamHealthRecord::destination_log, json::kDefault));

}  // namespace corvalith::core
