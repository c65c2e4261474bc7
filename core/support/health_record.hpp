// The health record of one stream, as the go-live side builds it, the store
// keeps it in the settings document "stream_health_history" and the support
// report lists it: the picture and sound it ran with, its frame counters,
// each destination's health and a log of destination changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

struct DestinationHealthSnapshot {
  std::string platform;  // free text, not the event platform
  std::string target;
  std::string state;
  std::uint32_t kbps = 0;
  std::uint64_t dropped_frames = 0;
  std::uint64_t total_frames = 0;
  std::optional<std::uint32_t> rtt_ms;
  std::optional<float> lost_pct;
  std::uint32_t reconnects = 0;
  std::optional<std::string> last_error;
  bool operator==(const DestinationHealthSnapshot&) const = default;
};
CORVALITH_JSON_RECORD(DestinationHealthSnapshot);

struct DestinationEvent {
  std::string id;
  std::string name;
  std::int64_t at = 0;
  bool on = false;
  bool operator==(const DestinationEvent&) const = default;
};
CORVALITH_JSON_RECORD(DestinationEvent);

struct StreamHealthRecord {
  std::string id;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> ended_at;
  std::uint64_t duration_s = 0;
  std::vector<Platform> platforms;
  bool live = false;
  bool unclean_end = false;
  std::uint32_t fps_target = 0;
  std::string canvas;
  std::optional<std::string> encoder_id;
  std::uint32_t sample_rate_hz = 0;
  std::uint64_t dropped_frames = 0;
  std::uint64_t skipped_frames = 0;
  std::uint64_t lagged_frames = 0;
  std::uint64_t rendered_frames = 0;
  double avg_fps = 0;
  float cpu_pct = 0;
  std::uint64_t memory_mb = 0;
  double frame_ms = 0;
  std::vector<DestinationHealthSnapshot> destinations;
  std::vector<std::string> issues;
  std::vector<DestinationEvent> destination_log;
  bool operator==(const StreamHealthRecord&) const = default;
};
CORVALITH_JSON_RECORD(StreamHealthRecord);

}  // namespace corvalith::core
