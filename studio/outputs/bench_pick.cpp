/*
 * Turns finished measurements into a recommendation and a record to keep. recommend_from_bench
 * chooses one result, settles the bitrate around it, and gathers the facts for the explanation in
 * a BenchSummary on the way. studio_bench_from_results then takes that pick with the results and
 * estimates how many megapixels per second the encoder can handle. The pick's encoder name and
 * preset link the two steps.
 */
#include "studio/outputs/bench_pick.hpp"

#include <algorithm>
#include <cmath>

#include "golive/encoder_bench/bench_verdicts.hpp"
#include "golive/plan/encoder_family.hpp"

namespace corvalith::studio {
namespace {

constexpr double kCapacityShare = 0.8;
constexpr double kMinAverageMs = 0.25;
constexpr double kMaxCapacityMpx = 1000;
constexpr std::uint32_t kMinVideoKbps = 500;
constexpr std::uint32_t kMaxVideoKbps = 60000;

// Widened before multiplying, so large sizes can't overflow 32 bits.
std::uint64_t area(const AutoConfigCandidate& r) { return static_cast<std::uint64_t>(r.width) * r.height; }

// The one the pick prefers: larger output, then higher rate, then hardware.
bool better(const AutoConfigCandidate& a, const AutoConfigCandidate& b) {
  if (area(a) != area(b)) return area(a) > area(b);
  if (a.fps != b.fps) return a.fps > b.fps;
  return a.hardware && !b.hardware;
}

// A software pick leaves video_encoder unset, which is read as libx264 here.
std::string pick_encoder_name(const AutoConfigRecommendation& p) {
  return p.video_encoder.value_or(std::string("libx264"));
}

// Megapixels per second: 1920x1080 at 60 fps is about 124.4.
double mpx(std::uint32_t fps, std::uint32_t w, std::uint32_t h) { return static_cast<double>(fps) * w * h / 1e6; }

}  // namespace

std::expected<AutoConfigRecommendation, BenchFailure> recommend_from_bench(
    const std::vector<AutoConfigCandidate>& results, const BenchPickInput& in) {
  if (results.empty()) return std::unexpected(BenchFailure{std::string(kNoCandidatesTested)});
  const AutoConfigCandidate* chosen = nullptr;
  for (const auto& r : results) {
    // better is strict, so of two equal results the earlier one stays.
    if (r.passed && (chosen == nullptr || better(r, *chosen))) chosen = &r;
  }
  golive::BenchSummary summary;
  summary.target_fps = in.fps;
  // The list is known not to be empty here, so min_element points at a real entry, the first one
  // if averages tie.
  if (chosen == nullptr) {
    // Nothing held the rate: the lightest is the least bad.
    chosen = &*std::min_element(results.begin(), results.end(), [](const auto& a, const auto& b) {
      return a.encode_ms_avg < b.encode_ms_avg;
    });
    summary.lightest_name = chosen->label;
    summary.lightest_average_ms = chosen->encode_ms_avg;
  } else {
    const bool canvas = chosen->width == in.canvas_width && chosen->height == in.canvas_height;
    summary.winner = golive::BenchWinner{chosen->label, chosen->width,       chosen->height, chosen->fps,
                                         chosen->encode_ms_avg, chosen->headroom_pct, canvas};
  }
  const auto& c = *chosen;
  AutoConfigRecommendation p;
  p.encoder = c.hardware ? "hardware" : "software";
  if (c.hardware) p.video_encoder = c.encoder_backend;
  p.studio_encoder_id = c.studio_encoder_id;
  if (c.preset) p.encoder_settings["preset"] = json::Value(*c.preset);
  p.label = c.label;
  p.preset = c.preset;
  // An unset scale means the output has the canvas size.
  if (c.width != in.canvas_width || c.height != in.canvas_height) p.scale = std::array{c.width, c.height};
  p.width = c.width;
  p.height = c.height;
  p.fps = c.fps;
  p.video_kbps = std::clamp(c.bitrate_kbps, kMinVideoKbps, kMaxVideoKbps);
  p.headroom_pct = c.headroom_pct;
  // Without a winner this stays Headroom; the bitrate steps below change it just when a result
  // passed.
  p.limited_by = summary.winner ? PickLimit::Balanced : PickLimit::Headroom;
  if (in.mode == AutoConfigMode::Record) {
    summary.decision = golive::BitrateDecision::None;
    summary.recording_kbps = p.video_kbps;
  } else {
    summary.decision = golive::BitrateDecision::Targeted;
    summary.upload_kbps = in.upload.upload_kbps;
    summary.platforms = in.upload.platforms;
    // Bitrates only go down from here. With 8000 measured, a cap of 6000 and an upload figure of
    // 4500, the cap gives 6000, then the upload gives 4500 and becomes the stated limit. Neither
    // step goes below 500.
    if (in.platform_cap && in.platform_cap->kbps < p.video_kbps) {
      p.video_kbps = std::max(in.platform_cap->kbps, kMinVideoKbps);
      summary.decision = golive::BitrateDecision::CappedByPlatform;
      summary.capping_platform = in.platform_cap->platform;
      if (summary.winner) p.limited_by = PickLimit::PlatformCap;
    }
    // An upload tighter than the platform's cap decides.
    if (in.upload.stream_kbps && *in.upload.stream_kbps < p.video_kbps) {
      p.video_kbps = std::max<std::uint32_t>(*in.upload.stream_kbps, kMinVideoKbps);
      summary.decision = golive::BitrateDecision::SteppedForUpload;
      if (summary.winner) p.limited_by = PickLimit::Upload;
    }
    summary.stream_kbps = p.video_kbps;
  }
  p.why = golive::bench_summary_text(summary);
  return p;
}

PersistedStudioBench studio_bench_from_results(const std::vector<AutoConfigCandidate>& results,
                                               const AutoConfigRecommendation& pick, std::string host_sig,
                                               std::int64_t now_ms) {
  const std::string encoder = pick_encoder_name(pick);
  const bool software = golive::encoder_class(encoder);
  std::optional<double> same, alike;
  for (const auto& r : results) {
    if (!r.passed || r.encode_ms_avg <= 0) continue;
    // x264's speed depends on its preset, so results with another preset say nothing about a
    // software pick.
    if (software && pick.preset && r.preset != pick.preset) continue;
    const double m = mpx(r.fps, r.width, r.height);
    const double fps = std::max<double>(r.fps, 1);
    // How many times the average encode fits into one frame's time; the floor on the average keeps
    // tiny readings from inflating it.
    const double ratio = 1000.0 / fps / std::max(r.encode_ms_avg, kMinAverageMs);
    // A run that fell behind its rate lowers the estimate, to a tenth at most; with no rate
    // recorded it isn't lowered.
    const double pace = r.fps_achieved > 0 ? std::min(1.0, std::max(0.1, r.fps_achieved / fps)) : 1.0;
    // For 1080p at 60 fps and 5 ms: 16.67 / 5 = 3.33, times 124.4 and 0.8 gives about 331.8. The
    // result is at least the load that passed, but never above four times that load or 1000.
    const double cap = std::min({std::max(ratio * m * kCapacityShare * pace, m), 4 * m, kMaxCapacityMpx});
    if (r.encoder_backend == encoder) {
      same = std::max(same.value_or(0), cap);
    } else if (golive::encoder_class(r.encoder_backend) == software) {
      alike = std::max(alike.value_or(0), cap);
    }
  }
  const double current = mpx(pick.fps, pick.width, pick.height);
  // Results of the same encoder win even if lower; others of its class count when it has none.
  const auto value = same ? same : alike;
  PersistedStudioBench b;
  b.encoder_id = encoder;
  b.is_software = software;
  // Never below the pick's own load, which also stands in when no result qualified; rounded to one
  // decimal.
  b.max_mpx_s = std::round((value ? std::max(*value, current) : current) * 10) / 10;
  b.max_sessions_ok = 0;
  b.measured_at = now_ms;
  b.host_sig = std::move(host_sig);
  return b;
}

}  // namespace corvalith::studio
