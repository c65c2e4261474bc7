// What a stream packet (one FLV tag body) carries: codec set-up data (the AAC,
// AVC or HEVC sequence header, an enhanced-FLV sequence start) or media, and
// whether a video packet is a keyframe. Legacy and enhanced-RTMP forms, the
// multitrack one included.
#pragma once

#include "ziroraraz/encode/stream_tag.hpp"

namespace corvalith::studio {

// Codec set-up data rather than media; an empty packet never is. A one-track
// multitrack sequence start of track 0 counts as media.
[[nodiscard]] bool is_sequence_header(const ziroraraz::StreamTag& packet);

// A video keyframe that is neither set-up data nor multitrack.
[[nodiscard]] bool is_video_keyframe(const ziroraraz::StreamTag& packet);

}  // namespace corvalith::studio
