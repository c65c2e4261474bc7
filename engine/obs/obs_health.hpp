// The health of an external OBS for the page: a reading of OBS's statistics
// turned into figures and warnings against the reading before it, the last
// one kept by the engine (both the on-demand check and the engine's own
// watch move it) and published to the page as the live "obs_health" frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "engine/engine.hpp"
#include "obs/control/obs_stats.hpp"

namespace corvalith::engine {

struct ObsHealthWarning {
  std::string id;
  std::string level;  // "warn" or "error"
  std::string message;
  std::string hint;
  bool operator==(const ObsHealthWarning&) const = default;
};
CORVALITH_JSON_RECORD(ObsHealthWarning);

struct ObsHealth {
  std::int64_t at = 0;  // Unix ms
  bool streaming = false;
  double cpu = 0;
  double memory_mb = 0;
  double disk_gb = 0;
  double fps = 0;
  double render_skipped_pct = 0;
  double encoder_skipped_pct = 0;
  double dropped_pct = 0;
  double bitrate_kbps = 0;
  std::vector<ObsHealthWarning> warnings;
  bool operator==(const ObsHealth&) const = default;
};
CORVALITH_JSON_RECORD(ObsHealth);

// The last reading: the statistics it was made from and what was published.
struct ObsHealthReading {
  obs::ObsStats stats;
  ObsHealth health;
};

[[nodiscard]] ObsHealth obs_health_from(const std::optional<obs::ObsStats>& previous, const obs::ObsStats& current);

// Measures against the kept reading, keeps this one and publishes it. When
// OBS has just begun to stream, viewer polling and the stream watchers are woken.
ObsHealth record_obs_health(EngineRef engine, const obs::ObsStats& stats);
[[nodiscard]] std::optional<ObsHealth> obs_health_snapshot(const Engine& engine);
// OBS isn't connected: no reading is kept; nothing is published.
void forget_obs_health(const Engine& engine);

}  // namespace corvalith::engine
