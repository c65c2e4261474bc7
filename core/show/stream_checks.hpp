// The live watch's checks of the running stream, plain rules over one tick's
// figures with a history the caller keeps (under its own lock):
// - the output stall watch: from the sender's byte and drop counters and each
//   destination's lag, the worst cause of falling behind, told at most once
//   every 5 s;
// - the upload fit: what the stream needs against the measured upload, as the
//   figures of one warning;
// - the frame-stage drop tracker: frames lost while drawing, encoding or
//   sending, told at most once every 10 s.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::core {

inline constexpr std::int64_t kStallReportGapMs = 5'000;
inline constexpr std::uint64_t kStageReportGapMs = 10'000;

struct DestinationCounter {
  std::string name;
  std::uint64_t lag = 0;
  bool connected = false;
};

struct OutputSample {
  std::vector<DestinationCounter> destinations;
  std::int64_t now_ms = 0;
  std::uint64_t bytes_sent = 0;
  std::uint64_t sender_dropped = 0;
  bool stall_check = false;  // the zero-bytes check applies only then
  std::uint8_t quality_pct = 0;
  bool destination_paused = false;
};

struct OutputStallWatch {
  bool started = false;
  std::int64_t last_ms = 0;
  std::uint64_t last_bytes_sent = 0;
  std::uint64_t last_sender_dropped = 0;
  std::map<std::string, std::uint64_t> lag_by_name;
  std::map<std::string, bool> connected_by_name;
  bool window_open = false;
  std::int64_t window_start_ms = 0;
  std::uint64_t dropped_since_report = 0;
  std::optional<std::string> cause;
};

struct StallReport {
  std::string cause;
  std::uint32_t sender_kbps = 0;
  std::uint64_t dropped_delta = 0;
};

[[nodiscard]] std::optional<StallReport> watch_output_stall(OutputStallWatch& watch, const OutputSample& sample);

struct DestinationRate {
  std::string name;
  std::uint32_t kbps = 0;
  std::uint64_t dropped = 0;
};

struct UploadFitInput {
  std::vector<DestinationRate> destinations;
  std::uint32_t measured_upload_kbps = 0;
  std::optional<std::string> measured_by;
  std::optional<std::string> cause;
  double queue_mb = 0;
  std::uint64_t dropped_delta = 0;
  std::uint64_t sender_dropped_total = 0;
  std::uint32_t sender_kbps = 0;
  std::uint32_t bitrate_kbps = 0;
  std::uint8_t auto_quality_pct = 100;
};

struct UploadFit {
  std::string destinations_text;
  std::optional<std::string> measured_by;
  bool has_upload_check = false;
  std::uint32_t measured_upload_kbps = 0;
  std::optional<std::string> cause;
  std::string upload_status;  // "within_upload", "tight_upload", "exceeds_upload" or "no_upload_check"
  double queue_mb = 0;
  std::uint64_t dropped_delta = 0;
  std::uint8_t auto_quality_pct = 100;
  std::uint64_t dropped_total = 0;
  std::uint32_t sender_kbps = 0;
  std::uint32_t need_kbps = 0;
};

[[nodiscard]] UploadFit classify_upload_fit(UploadFitInput input);

struct StageDropSample {
  std::uint64_t now_ms = 0;
  std::uint64_t render_missed = 0;
  std::uint64_t encode_missed = 0;
  std::uint64_t encoder_skipped = 0;
  std::uint64_t stream_dropped = 0;
  std::uint64_t platform_dropped = 0;
};

struct StageDropTracker {
  std::optional<StageDropSample> previous;
  bool reported = false;
  std::uint64_t last_report_ms = 0;
  std::uint64_t render = 0;
  std::uint64_t encode = 0;
  std::uint64_t stream = 0;
  std::uint64_t platform = 0;
};

struct StageDropReport {
  std::string why;  // "render", "encode", "network" joined by " + "
  std::uint64_t render_missed = 0;
  std::uint64_t encode_missed = 0;
  std::uint64_t network_dropped = 0;
  std::uint64_t stream_dropped = 0;
  std::uint64_t platform_dropped = 0;
};

// From the Studio's statistics document; a missing member counts 0.
[[nodiscard]] StageDropSample stage_drop_sample(std::uint64_t now_ms, const json::Value& stats,
                                                std::uint64_t platform_dropped);
[[nodiscard]] std::optional<StageDropReport> track_stage_drops(StageDropTracker& tracker,
                                                               const StageDropSample& sample);

}  // namespace corvalith::core
