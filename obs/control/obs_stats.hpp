// One sample of an external OBS's performance and of its stream output,
// stamped with the time the caller gives.
#pragma once

#include <cstdint>

#include "base/json/declare.hpp"
#include "obs/control/obs_requests.hpp"

namespace corvalith::obs {

struct ObsStats {
  std::uint64_t at = 0;  // Unix ms, as passed in
  double cpu_usage = 0;
  double memory_usage = 0;
  double available_disk_space = 0;
  double active_fps = 0;
  double average_frame_render_time = 0;
  std::uint64_t render_skipped_frames = 0;
  std::uint64_t render_total_frames = 0;
  std::uint64_t output_skipped_frames = 0;
  std::uint64_t output_total_frames = 0;
  std::uint64_t stream_bytes = 0;
  std::uint64_t stream_skipped_frames = 0;
  std::uint64_t stream_total_frames = 0;
  double stream_congestion = 0;
  bool stream_active = false;
  bool stream_reconnecting = false;
  bool operator==(const ObsStats&) const = default;
};
CORVALITH_JSON_RECORD(ObsStats);

// GetStats read strictly; a failing GetStreamStatus reads as an idle stream.
[[nodiscard]] async::Task<ObsResult<ObsStats>> obs_get_stats(const ObsClient& client, std::uint64_t at);

}  // namespace corvalith::obs
