// The media engine's statistics as the page and the local API show them: one
// snapshot taken by value from the engine's status board, and its JSON object
// (members by name, the optional ones left out rather than written as 0).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

struct RestartEntry {
  std::string name;
  std::uint32_t count = 0;
};

// Missed and skipped frames of the last minute, by cause.
struct MissedRecent {
  std::uint32_t window_s = 60;
  std::uint64_t render = 0;
  std::uint64_t gpu = 0;  // of render
  std::uint64_t encode = 0;
  std::uint64_t skipped = 0;
  std::uint64_t resize = 0;  // of render and encode
  std::vector<std::uint32_t> per_second;  // oldest first
  bool upload_trouble = false;  // the engine's side knows; the Studio leaves it false
};

// Counters since the media engine started unless said otherwise.
struct EngineStatsSnapshot {
  double cpu = 0;
  double fps = 0;
  double frame_ms = 0;
  std::uint32_t lagged = 0;
  std::uint32_t frames = 0;
  std::uint64_t memory_mb = 0;
  std::uint32_t skipped = 0;
  std::uint32_t encoded = 0;
  std::uint32_t recovered = 0;
  std::uint32_t restarts = 0;
  std::vector<RestartEntry> restarted;
  double encode_ms = 0;
  std::uint64_t encoding_ms = 0;
  std::uint32_t missed_render = 0;
  std::uint32_t missed_encode = 0;
  std::uint32_t missed_gpu = 0;
  std::optional<double> gpu_pct;
  std::optional<std::string> gpu_warning;
  std::optional<std::string> missed_reason;
  std::optional<std::string> missed_detail;
  MissedRecent missed_recent;
};

// From this share on the card's use is worth a warning.
inline constexpr double kGpuBusyPercent = 90.0;
// Said from kGpuBusyPercent on, with the load; none below it.
[[nodiscard]] std::optional<std::string> gpu_busy_warning(std::optional<double> gpu_pct);

// The figures the engine keeps, with the program's own memory and processor share
// and the card's use as last sampled. `canvas_fps` is the rate the loop aims at;
// the frame rate is measured since `sample`, which is renewed.
[[nodiscard]] EngineStatsSnapshot gpu_usage_snapshot(ziroraraz::MediaEngine& engine, std::uint32_t canvas_fps,
                                                     std::optional<double> gpu_pct,
                                                     std::optional<FrameRateSample>& sample);
// The snapshot's parts that come from the engine alone, for tests without one.
struct EngineFigures {
  std::uint64_t frames = 0;
  std::uint64_t missed = 0;
  std::uint32_t canvas_fps = 0;
};
// The rate the loop aimed at, scaled by the share of periods that got their frame.
[[nodiscard]] double achieved_fps(const EngineFigures& figures);
// The frames counted since the last sample, over the time since it; within a
// second of it the rate answered then, and after an engine restart the estimate
// of achieved_fps. Never above the canvas rate. Renews the sample unless it
// answered the sample's own rate.
[[nodiscard]] double sampled_fps(std::optional<FrameRateSample>& sample, std::chrono::steady_clock::time_point now,
                                 const EngineFigures& figures);

[[nodiscard]] json::Value engine_stats_to_json(const EngineStatsSnapshot& snapshot);

}  // namespace corvalith::studio
