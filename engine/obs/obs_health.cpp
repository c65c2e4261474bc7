/*
 * Turns OBS's raw statistics into the figures and warnings the page shows. Each reading is
 * converted to the core's sample type, judged together with the one kept before it, then kept in
 * the engine's OBS link state and published on the live bus. The kept reading holds the raw
 * statistics for the next comparison as well as the finished health for snapshots.
 */
#include "engine/obs/obs_health.hpp"

#include <cmath>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/show/health_advice.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/handoffs/audience_features.hpp"
#include "engine/obs/obs_link_state.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(ObsHealthWarning, "ObsHealthWarning", json::field("id", &ObsHealthWarning::id),
                           json::field("level", &ObsHealthWarning::level),
                           json::field("message", &ObsHealthWarning::message),
                           json::field("hint", &ObsHealthWarning::hint))
CORVALITH_JSON_RECORD_FORM(ObsHealth, "ObsHealth", json::field("at", &ObsHealth::at),
                           json::field("streaming", &ObsHealth::streaming), json::field("cpu", &ObsHealth::cpu),
                           json::field("memory_mb", &ObsHealth::memory_mb), json::field("disk_gb", &ObsHealth::disk_gb),
                           json::field("fps", &ObsHealth::fps),
                           json::field("render_skipped_pct", &ObsHealth::render_skipped_pct),
                           json::field("encoder_skipped_pct", &ObsHealth::encoder_skipped_pct),
                           json::field("dropped_pct", &ObsHealth::dropped_pct),
                           json::field("bitrate_kbps", &ObsHealth::bitrate_kbps),
                           json::field("warnings", &ObsHealth::warnings))

namespace {

// Scales by ten, rounds and scales back: 59.94 becomes 599.4, then 599, then 59.9.
double one_decimal(double v) { return std::round(v * 10) / 10; }

core::ObsStatsSample sample_of(const obs::ObsStats& s) {
  core::ObsStatsSample out;
  out.at = static_cast<std::int64_t>(s.at);
  out.cpu = s.cpu_usage;
  out.fps = s.active_fps;
  out.disk_free_mb = s.available_disk_space;
  // OBS's statistics name no target rate; the rate it renders at stands in.
  out.target_fps = s.active_fps;
  out.render_missed = s.render_skipped_frames;
  out.render_total = s.render_total_frames;
  out.output_skipped = s.output_skipped_frames;
  out.output_total = s.output_total_frames;
  out.output_bytes = s.stream_bytes;
  out.dropped = s.stream_skipped_frames;
  out.sent_total = s.stream_total_frames;
  out.streaming = s.stream_active;
  out.reconnecting = s.stream_reconnecting;
  return out;
}

}  // namespace

// Keeps no state: the same two readings give the same health. Without a previous reading the
// advice is given an empty one. Memory and frame rate are rounded here from OBS's own figures,
// while the others come from the advice.
ObsHealth obs_health_from(const std::optional<obs::ObsStats>& previous, const obs::ObsStats& current) {
  std::optional<core::ObsStatsSample> before;
  if (previous) before = sample_of(*previous);
  const auto view = core::obs_health_advice(before, sample_of(current));
  ObsHealth out;
  out.at = view.at;
  out.streaming = view.streaming;
  out.cpu = view.cpu;
  out.memory_mb = std::round(current.memory_usage);
  out.disk_gb = view.disk_free_gb;
  out.fps = one_decimal(current.active_fps);
  out.render_skipped_pct = view.render_missed_pct;
  out.encoder_skipped_pct = view.encoder_skipped_pct;
  out.dropped_pct = view.dropped_pct;
  out.bitrate_kbps = static_cast<double>(view.bitrate_kbps);
  // The values are given by position, so their order must follow ObsHealthWarning's fields: the
  // advice's key becomes the id and its fix becomes the hint.
  for (const auto& w : view.warnings) out.warnings.push_back({w.key, w.level, w.message, w.fix});
  return out;
}

ObsHealth record_obs_health(EngineRef engine, const obs::ObsStats& stats) {
  // The previous reading must be copied out before the new one is set below, or the new reading
  // would be measured against itself.
  auto& kept = engine->obs_link().health;
  const auto previous = kept.read([](const std::optional<ObsHealthReading>& r) {
    return r ? std::optional<obs::ObsStats>(r->stats) : std::nullopt;
  });
  // True on the change from not streaming to streaming, and also for a first reading that already
  // streams. After forget_obs_health a stream that is still running therefore counts as just
  // begun; further streaming readings wake nothing.
  if (stats.stream_active && (!previous || !previous->stream_active)) {
    wake_viewer_poll(engine);
    notify_state_changed(*engine);
  }
  auto health = obs_health_from(previous, stats);
  // Kept before it is published, so a snapshot asked for when the frame arrives isn't older than
  // that frame.
  kept.set(ObsHealthReading{stats, health});
  engine->bus().publish_live(build_event_frame(std::nullopt, "obs_health", json::to_value(health)));
  return health;
}

// None before the first reading and again after forget_obs_health.
std::optional<ObsHealth> obs_health_snapshot(const Engine& engine) {
  return engine.obs_link().health.read([](const std::optional<ObsHealthReading>& r) {
    return r ? std::optional<ObsHealth>(r->health) : std::nullopt;
  });
}

void forget_obs_health(const Engine& engine) { engine.obs_link().health.set(std::nullopt); }

}  // namespace corvalith::engine
