// Advice about the machine and the stream: the "Disk space" row of the
// pre-flight checklist, and the health of an external OBS from its
// statistics samples, with a fix for each warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/show/checklist_row.hpp"

namespace corvalith::core {

// `free_mb` only when the free space is known (the Studio is running).
ChecklistRow disk_space_advice(std::optional<double> free_mb, std::uint32_t min_gb);

// One statistics sample of OBS.
struct ObsStatsSample {
  std::int64_t at = 0;  // Unix ms
  double cpu = 0;       // per cent
  double fps = 0;
  double disk_free_mb = 0;  // 0 when not reported
  double target_fps = 0;
  std::uint64_t render_missed = 0;
  std::uint64_t render_total = 0;
  std::uint64_t output_skipped = 0;
  std::uint64_t output_total = 0;
  std::uint64_t output_bytes = 0;
  std::uint64_t dropped = 0;
  std::uint64_t sent_total = 0;
  bool streaming = false;
  bool reconnecting = false;
};

struct HealthWarning {
  std::string key;
  std::string level;  // "warn" or "error"
  std::string message;
  std::string fix;
  bool operator==(const HealthWarning&) const = default;
};

struct ObsHealthView {
  std::vector<HealthWarning> warnings;
  std::int64_t at = 0;
  bool streaming = false;
  double cpu = 0;  // one decimal
  double fps = 0;  // whole
  double disk_free_gb = 0;
  double target_fps = 0;
  double render_missed_pct = 0;
  double encoder_skipped_pct = 0;
  double dropped_pct = 0;
  std::uint64_t bitrate_kbps = 0;
};

// `previous` is the sample before `current`, when there is one.
ObsHealthView obs_health_advice(const std::optional<ObsStatsSample>& previous, const ObsStatsSample& current);

}  // namespace corvalith::core
