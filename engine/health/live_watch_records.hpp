// What the live watch keeps between its ticks and for others to read, each
// behind its own lock, never held across a wait: the stream's latest health
// verdict and the samples it came from, the missed frames and the output's
// pace, the auto-quality state of the main
// stream and of every encode group (whose problem time says when the upload
// last struggled), the sidechain loops the streamer has already been told the
// Studio broke, the scene last marked, the live alerts with the cameras that
// hold BRB on, when the last live pass ran, and what was told of the recording
// and the web sources. All start empty with the
// engine and are never saved.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/show/auto_quality.hpp"
#include "core/show/live_watch.hpp"
#include "core/show/stream_checks.hpp"
#include "core/show/watch_notices.hpp"
#include "core/show/stream_health.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

// A source whose sidechain compressor the Studio silenced, and the source it listens to.
struct SidechainCycle {
  std::string source;
  std::string key;
  bool operator==(const SidechainCycle&) const = default;
};

struct LiveWatchRecords {
  LockedValue<std::optional<core::HealthVerdict>> health_verdict;
  LockedValue<core::AutoQualityState> auto_quality_main;
  // By encode group name.
  LockedValue<std::map<std::string, core::AutoQualityState>> auto_quality_groups;
  LockedValue<std::vector<SidechainCycle>> known_sidechain_cycles;
  LockedValue<std::deque<core::HealthSample>> health_samples;
  LockedValue<std::optional<std::string>> last_marked_scene;
  // The alerts standing and silenced, and the rules' memory between passes.
  LockedValue<core::LiveWatchState> issues;
  // Ids of the black-camera alerts standing, as far as BRB is concerned.
  LockedValue<std::set<std::string>> black_cameras;
  // Steady ms of the last live pass with the watch on; none after a live change.
  LockedValue<std::optional<std::int64_t>> last_tick_ms;
  LockedValue<core::StageDropTracker> missed_frames;
  LockedValue<core::OutputStallWatch> output_watch;
  LockedValue<core::RecordingWatch> recording_watch;
  // Web sources whose stalled notice stands.
  LockedValue<std::set<std::string>> stalled_web_sources;
  // Set by the first start: the watch runs once per process.
  std::atomic<bool> started{false};
};

}  // namespace corvalith::engine
