/*
 * Gathers the engine's counters, the program's own usage and the given graphics load into one
 * snapshot, then writes it as JSON. gpu_usage_snapshot reads the engine and has sampled_fps turn
 * the frame counters into a rate; the sample it is handed carries the last count, time and rate
 * from one call to the next. Misses of the last minute go through frame_pacing_notice for the
 * words shown with them.
 */
#include "studio/host/reads/engine_stats_snapshot.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "studio/host/reads/frame_pacing_notice.hpp"
#include "studio/services/system_usage.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

// Clips at the top instead of wrapping: 4294967296 becomes 4294967295, where a plain cast would
// give 0.
std::uint32_t narrow(std::uint64_t n) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// The time since a sample counts as at least this, in seconds.
constexpr double kShortestSampleGap = 0.001;

// A float the engine keeps, widened; a time that isn't finite stays so and is written null.
double widened(float f) { return static_cast<double>(f); }

}  // namespace

// The loop makes a frame for every period unless it misses it, so what it achieves
// is the aimed-at rate scaled by the share of periods that got their frame.
double achieved_fps(const EngineFigures& figures) {
  const auto due = figures.frames + figures.missed;
  // With no frame made or missed there is nothing to divide by. Otherwise, at 60 with 90 frames
  // made and 30 missed, the result is 60 * 90 / 120 = 45.
  if (due == 0) return 0;
  return static_cast<double>(figures.canvas_fps) * static_cast<double>(figures.frames) / static_cast<double>(due);
}

double sampled_fps(std::optional<FrameRateSample>& sample, std::chrono::steady_clock::time_point now,
                   const EngineFigures& figures) {
  using std::chrono::duration;
  const auto canvas = static_cast<double>(figures.canvas_fps);
  // Stands as the answer for the first call and after a restart, when there is no usable earlier
  // count.
  double rate = achieved_fps(figures);
  if (sample) {
    const auto since = now - sample->at;
    // A counter below the sampled one means the engine began counting again. That case skips the
    // one-second wait and the subtraction below, which in unsigned arithmetic would wrap to a huge
    // number.
    const bool restarted = figures.frames < sample->frames;
    // A clock that went back can't tell the time since: as within the second.
    if (!restarted && since < std::chrono::seconds(1)) return sample->fps;
    if (!restarted) {
      const double seconds = std::max(duration<double>(since).count(), kShortestSampleGap);
      // From 1000 to 1090 frames over 2 seconds is 45 a second.
      rate = static_cast<double>(figures.frames - sample->frames) / seconds;
    }
  }
  // 130 frames in 2 seconds would give 65; at a canvas rate of 60 both the answer and the stored
  // rate are 60.
  rate = std::min(rate, canvas);
  sample = FrameRateSample{.at = now, .frames = figures.frames, .lagged = figures.missed, .fps = rate};
  return rate;
}

std::optional<std::string> gpu_busy_warning(std::optional<double> gpu_pct) {
  // Written as a negated comparison so that a NaN load gives no warning; exactly 90 does give one.
  if (!gpu_pct || !(*gpu_pct >= kGpuBusyPercent)) return std::nullopt;
  return fmt::format(
      "The graphics card is {:.0f}% busy: frames can be missed. Close a preview, use fewer or smaller "
      "blurs and shadows, or lower the canvas size or frame rate.",
      *gpu_pct);
}

EngineStatsSnapshot gpu_usage_snapshot(ziroraraz::MediaEngine& engine, std::uint32_t canvas_fps,
                                       std::optional<double> gpu_pct, std::optional<FrameRateSample>& sample) {
  const auto stats = engine.engine_stats_snapshot();
  const auto board = engine.status();
  const auto minute = engine.frame_stats_last_minute();
  const auto own = own_process_usage();

  EngineStatsSnapshot s;
  s.cpu = own.cpu_percent;
  // Takes the full 64-bit counters, since a clipped count would stop growing and bring the rate to
  // 0.
  s.fps = sampled_fps(sample, std::chrono::steady_clock::now(),
                      {.frames = stats.frame_counter, .missed = stats.frames_missed_total, .canvas_fps = canvas_fps});
  s.frame_ms = widened(stats.last_frame_ms);
  s.lagged = narrow(stats.frames_missed_total);
  s.frames = narrow(stats.frame_counter);
  s.memory_mb = own.memory_mb;
  s.skipped = narrow(stats.encode_skipped_total);
  std::uint64_t encoded = 0;
  for (const auto& [id, output] : board.outputs) {
    // An output without a status adds nothing; the sum stays 64-bit until it is clipped once at
    // the end.
    if (auto status = engine.output_status(id)) encoded += status->pictures_encoded;
  }
  s.encoded = narrow(encoded);
  s.recovered = narrow(stats.faults_total);
  s.restarts = narrow(stats.reopen_successes);
  for (const auto& [name, count] : board.name_values) s.restarted.push_back({name, count});
  s.encode_ms = widened(stats.encoder_ms);
  const double handover = widened(stats.encode_ms_avg);
  // Checked before rounding: NaN or infinity has no integer result, and a negative would wrap in
  // the unsigned type. 2.6 becomes 3, and anything under 0.5 becomes 0.
  s.encoding_ms = std::isfinite(handover) && handover > 0 ? static_cast<std::uint64_t>(std::llround(handover)) : 0;
  s.missed_render = narrow(stats.render_missed_total);
  s.missed_encode = narrow(stats.held_missed_total);
  s.missed_gpu = narrow(stats.gpu_missed_total);
  s.gpu_pct = gpu_pct;
  s.gpu_warning = gpu_busy_warning(gpu_pct);

  auto& recent = s.missed_recent;
  // The totals are read by position, with gpu last, unlike the members' order in MissedRecent.
  recent.render = minute.totals[0];
  recent.encode = minute.totals[1];
  recent.skipped = minute.totals[2];
  recent.resize = minute.totals[3];
  recent.gpu = minute.totals[4];
  recent.per_second.assign(minute.per_second.begin(), minute.per_second.end());
  // The last minute's misses: the notice goes once the loop keeps up again.
  if (auto notice = frame_pacing_notice(narrow(recent.render), narrow(recent.encode), narrow(recent.skipped),
                                        narrow(recent.gpu))) {
    s.missed_reason = std::move(notice->title);
    s.missed_detail = std::move(notice->detail);
  }
  return s;
}

json::Value engine_stats_to_json(const EngineStatsSnapshot& s) {
  json::Value out = json::Value::object();
  out["cpu"] = s.cpu;
  out["fps"] = s.fps;
  out["frame_ms"] = s.frame_ms;
  out["lagged"] = s.lagged;
  out["frames"] = s.frames;
  out["memory_mb"] = s.memory_mb;
  out["skipped"] = s.skipped;
  out["encoded"] = s.encoded;
  out["recovered"] = s.recovered;
  out["restarts"] = s.restarts;
  if (!s.restarted.empty()) {
    json::Value list = json::Value::array();
    for (const auto& r : s.restarted) list.push_back(json::Value{{"name", r.name}, {"count", r.count}});
    out["restarted"] = std::move(list);
  }
  out["encode_ms"] = s.encode_ms;
  out["encoding_ms"] = s.encoding_ms;
  // These three counts are left out at 0, while lagged, skipped and the other totals are written
  // even then.
  if (s.missed_render != 0) out["missed_render"] = s.missed_render;
  if (s.missed_encode != 0) out["missed_encode"] = s.missed_encode;
  if (s.missed_gpu != 0) out["missed_gpu"] = s.missed_gpu;
  if (s.gpu_pct) out["gpu_pct"] = *s.gpu_pct;
  if (s.gpu_warning) out["gpu_warning"] = *s.gpu_warning;
  if (s.missed_reason) out["missed_reason"] = *s.missed_reason;
  if (s.missed_detail) out["missed_detail"] = *s.missed_detail;
  const auto& r = s.missed_recent;
  json::Value per_second = json::Value::array();
  for (const auto n : r.per_second) per_second.push_back(n);
  out["missed_recent"] = json::Value{{"window_s", r.window_s},
                                     {"render", r.render},
                                     {"gpu", r.gpu},
                                     {"encode", r.encode},
                                     {"skipped", r.skipped},
                                     {"resize", r.resize},
                                     {"per_second", std::move(per_second)},
                                     {"upload_trouble", r.upload_trouble}};
  return out;
}

}  // namespace corvalith::studio
