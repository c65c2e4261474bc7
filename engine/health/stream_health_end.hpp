// Closing a stream's health record when the stream ends: the end is stamped,
// the Studio's final figures and each destination's last state are filled in,
// and the record joins the stored list of recent streams that the diagnostics
// and support views read. What the record is closed with comes from the Studio
// host's settings answer and the go-live run-time state, gathered by the
// caller that saw the stream end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "golive/golive_config.hpp"
#include "store/tables/settings/health_record.hpp"

namespace corvalith::engine {

enum class DestinationRunState : std::uint8_t { Waiting, Connecting, Live, Reconnecting, Failed, Stopped, Paused };

struct DestinationRunStatus {
  DestinationRunState state = DestinationRunState::Waiting;
  std::uint32_t attempts = 0;         // reconnecting: this attempt; failed: the attempts made
  std::optional<std::string> detail;  // why it reconnects, failed or is paused
};

// One destination of the go-live run as the stream ends.
struct EndingDestination {
  golive::DestinationKind kind = golive::DestinationKind::Twitch;
  std::string id;
  std::optional<std::string> name;  // the configured display name
  bool in_stream = false;           // it takes part in this stream
  std::optional<DestinationRunStatus> status;  // none: it never ran
  std::uint32_t kbps = 0;
  std::uint64_t dropped_frames = 0;
  std::uint64_t total_frames = 0;
  std::optional<std::uint32_t> rtt_ms;
  std::optional<float> lost_pct;
};

struct StreamEnd {
  std::int64_t ended_at = 0;  // Unix ms
  std::optional<json::Value> studio_settings;  // the Studio host's answer, when it gave one
  std::vector<EndingDestination> destinations;  // in the go-live order
};

// "off" without a status, else "waiting", "connecting", "live", ...
[[nodiscard]] std::string_view destination_state_word(const std::optional<DestinationRunStatus>& status);

// The finished record: no longer live, its end and duration stamped, the
// Studio's "stats" taken where they are numbers (frame counters never go
// down), one row per destination in the stream, and the largest destination
// drop count when it is above the record's.
[[nodiscard]] store::StreamHealthRecord close_stream_health_record(store::StreamHealthRecord record, const StreamEnd& end);

// Takes the open record out and stores it closed; without an open record it
// does nothing. A store failure is logged and the record is lost.
[[nodiscard]] async::Task<void> finish_stream_health(EngineRef engine, StreamEnd end);

}  // namespace corvalith::engine
