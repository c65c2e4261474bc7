// The onMetaData record in AMF0: read from a publisher's @setDataFrame or
// onMetaData message, and written for a server we publish to.
#pragma once

#include "golive/flv/stream_metadata.hpp"
#include "golive/rtmp/amf0.hpp"

namespace corvalith::golive::rtmp {

[[nodiscard]] StreamMetadata metadata_from_amf(const amf0::Object& object);
[[nodiscard]] amf0::Value metadata_to_amf(const StreamMetadata& metadata);

}  // namespace corvalith::golive::rtmp
