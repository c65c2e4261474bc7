/*
 * Turns measurements into advice: free disk space into a checklist row, and two successive OBS
 * samples into a health view with warnings. OBS counters are cumulative, so they first become
 * differences, then percentages, and these decide the warnings. Nothing is kept between calls; the
 * caller must hold on to the earlier sample and pass it in.
 */
#include "core/show/health_advice.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/show/checklist_row.hpp"

namespace corvalith::core {

namespace {

double one_decimal(double v) { return std::round(v * 10) / 10; }

// The counter difference; when OBS started its counters again the current
// count stands alone.
std::uint64_t delta(const std::optional<ObsStatsSample>& prev, std::uint64_t ObsStatsSample::*member,
                    const ObsStatsSample& cur) {
  // Each counter is judged by itself. With 900 before and 1 now the result is 1, where a plain
  // unsigned subtraction would wrap to a huge number. Without an earlier sample the full count is
  // used.
  if (!prev || cur.*member < (*prev).*member) return cur.*member;
  return cur.*member - (*prev).*member;
}

double percent(std::uint64_t part, std::uint64_t whole) {
  // With no frames in the interval the share is 0, which also avoids dividing by zero.
  if (whole == 0) return 0;
  return std::min(100.0, static_cast<double>(part) / static_cast<double>(whole) * 100);
}

std::string level_of(double pct) { return pct >= 5 ? "error" : "warn"; }

}  // namespace

ChecklistRow disk_space_advice(std::optional<double> free_mb, std::uint32_t min_gb) {
  if (!free_mb) return disk_checklist_row(ChecklistStatus::Skip, "Studio isn't started: free space unknown.", std::nullopt);
  const double gb = *free_mb / 1024;
  // Rounded for the text only; the comparisons below use the exact value. 600 MB is about 0.59 GB,
  // so it reads as 1 GB and still fails.
  const auto shown = static_cast<long long>(std::round(gb));
  // Tested before the user's minimum, so less than 1 GB fails even when that minimum is 0.
  if (gb < 1) {
    return disk_checklist_row(ChecklistStatus::Fail, fmt::format("{} GB free: recordings and replays will fail.", shown),
                              ChecklistFix{"Free up space", "#/studio/golive"});
  }
  if (gb < min_gb) {
    return disk_checklist_row(ChecklistStatus::Warn,
                              fmt::format("{} GB free, less than your {} GB minimum.", shown, min_gb), std::nullopt);
  }
  return disk_checklist_row(ChecklistStatus::Ok, fmt::format("{} GB free where recordings go.", shown), std::nullopt);
}

ObsHealthView obs_health_advice(const std::optional<ObsStatsSample>& prev, const ObsStatsSample& cur) {
  ObsHealthView v;
  v.at = cur.at;
  v.streaming = cur.streaming;
  v.cpu = one_decimal(cur.cpu);
  v.fps = std::round(cur.fps);
  v.disk_free_gb = one_decimal(cur.disk_free_mb / 1024);
  v.target_fps = one_decimal(cur.target_fps);
  // The unrounded percentages are kept for the thresholds below, while the view gets rounded ones.
  // A loss of 0.96% is shown as 1.0 but raises no warning.
  const double missed = percent(delta(prev, &ObsStatsSample::render_missed, cur), delta(prev, &ObsStatsSample::render_total, cur));
  const double skipped =
      percent(delta(prev, &ObsStatsSample::output_skipped, cur), delta(prev, &ObsStatsSample::output_total, cur));
  const double dropped = percent(delta(prev, &ObsStatsSample::dropped, cur), delta(prev, &ObsStatsSample::sent_total, cur));
  v.render_missed_pct = one_decimal(missed);
  v.encoder_skipped_pct = one_decimal(skipped);
  v.dropped_pct = one_decimal(dropped);

  // Requiring a later time than the previous sample keeps seconds above zero for the bitrate
  // division.
  const bool both_streaming = prev && prev->streaming && cur.streaming && prev->at < cur.at;
  const double seconds = both_streaming ? static_cast<double>(cur.at - prev->at) / 1000 : 0;
  // A byte counter that went back leaves the bitrate at 0. Otherwise 7,500,000 bytes over 10 s
  // give 60,000,000 bits, or 6000 kbit/s.
  if (both_streaming && cur.output_bytes >= prev->output_bytes) {
    v.bitrate_kbps = static_cast<std::uint64_t>(
        std::llround(static_cast<double>(cur.output_bytes - prev->output_bytes) * 8 / seconds / 1000));
  }

  if (cur.reconnecting) {
    v.warnings.push_back({"reconnecting", "error", "OBS lost the connection to the platform and is reconnecting.",
                          "Check your internet. If it keeps happening, lower the bitrate in OBS Settings, Output."});
  }
  if (cur.streaming) {
    if (dropped >= 1) {
      v.warnings.push_back({"dropped", level_of(dropped), fmt::format("{:.1f}% of frames dropped on the way to the platform.", dropped),
                            "Your upload can't keep up: lower the bitrate in OBS Settings, Output, or use a wired connection."});
    }
    const double sent = static_cast<double>(delta(prev, &ObsStatsSample::sent_total, cur));
    // Skipped frames alone are not enough: fewer than 90% of the expected frames must also have
    // been sent. At 60 fps over 10 s that means fewer than 540.
    if (both_streaming && cur.target_fps > 0 && skipped >= 1 && cur.target_fps * seconds * 0.9 > sent) {
      v.warnings.push_back({"encoder", level_of(skipped), fmt::format("{:.1f}% of frames skipped by the encoder.", skipped),
                            "The encoder is overloaded: pick a faster preset or the hardware encoder (NVENC, AMF, "
                            "QuickSync, Apple VT)."});
    }
  }
  // From here on the checks concern the machine, so they apply whether or not OBS is streaming.
  if (missed >= 1) {
    v.warnings.push_back({"render", level_of(missed), fmt::format("{:.1f}% of frames missed while rendering.", missed),
                          "The GPU is busy: cap the game's frame rate, or lower OBS's canvas or FPS."});
  }
  if (cur.cpu >= 90) {
    v.warnings.push_back({"cpu", "warn", fmt::format("OBS is using {}% CPU.", std::llround(cur.cpu)),
                          "Close other apps, or switch OBS to a hardware encoder."});
  }
  // Zero stands for an unreported value and must not warn. The limits are 5 GB for a warning and 1
  // GB for an error, in MB.
  if (cur.disk_free_mb > 0 && cur.disk_free_mb < 5'120) {
    v.warnings.push_back({"disk", cur.disk_free_mb < 1'024 ? "error" : "warn",
                          fmt::format("Only {:.1f} GB free where recordings go.", cur.disk_free_mb / 1024),
                          "Free up space before recordings or replay saves fail."});
  }
  return v;
}

}  // namespace corvalith::core
