// The figures of one outgoing stream as the go-live status shows them, for the
// main picture and the vertical one.
#pragma once

#include <cstdint>
#include <optional>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::golive {

struct StreamStats {
  std::uint32_t kbps = 0;
  std::optional<std::uint32_t> keyframe_interval_ms;
  std::optional<VideoCodec> video_codec;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> fps;  // not finite: null
  bool operator==(const StreamStats&) const = default;
};
CORVALITH_JSON_RECORD(StreamStats);

// Every member is written, unknown figures as null.
[[nodiscard]] json::Value stream_stats_to_json(const StreamStats& stats);

}  // namespace corvalith::golive
