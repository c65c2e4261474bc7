/*
 * Turns encoder measurements into pass or fail verdicts and the sentences shown with them. A
 * candidate passes only when none of the limits, tried in a fixed order, is broken, and the first
 * broken one supplies the text. The summary then describes the winner, or the lightest candidate
 * if nothing won, and adds how the bitrate was chosen. A separate lookup ranks x264 presets by
 * speed.
 */
#include "golive/encoder_bench/bench_verdicts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/text/ascii.hpp"

namespace corvalith::golive {
namespace {

double round_to(double v, int digits) {
  const double f = std::pow(10.0, digits);
  return std::round(v * f) / f;
}

std::string mbps(std::uint32_t kbps) { return fmt::format("{:.1f}", kbps / 1000.0); }

}  // namespace

CandidateVerdict bench_candidate_verdict(const CandidateMeasure& m) {
  // A target of 0 is treated as 1 so that the budget below never divides by zero.
  const std::uint32_t fps = m.target_fps == 0 ? 1 : m.target_fps;
  const double budget = 1000.0 / fps;
  // The unused share of the frame time: 10 ms at 60 fps, with a budget of 16.67 ms, leaves 40 %.
  // The clamp keeps a very slow encoder from showing less than -100 %.
  const double headroom = std::clamp((1.0 - m.average_ms / budget) * 100.0, -100.0, 100.0);
  CandidateVerdict v;
  // Rounding is for the reported figures only; the limits below compare the unrounded
  // measurements.
  v.average_ms = round_to(m.average_ms, 2);
  v.p95_ms = round_to(m.p95_ms, 2);
  v.max_ms = round_to(m.max_ms, 2);
  v.budget_ms = round_to(budget, 2);
  v.achieved_fps = round_to(m.achieved_fps, 1);
  v.headroom_pct = round_to(headroom, 1);
  if (m.cpu_pct) v.cpu_pct = round_to(*m.cpu_pct, 1);
  if (m.gpu_pct) v.gpu_pct = round_to(*m.gpu_pct, 1);
  v.hardware = m.hardware;
  // The order matters, as only the first failure is told. Too few frames comes first because the
  // other figures mean little on such a short run.
  if (m.frames <= 9) {
    v.text = fmt::format("Too few frames measured ({}).", m.frames);
  } else if (m.skipped != 0) {
    v.text = fmt::format("Encoder skipped {} frames because it fell behind.", m.skipped);
  } else if (m.lagged > m.frames / 100) {
    // The allowance is a whole-number division: 250 frames tolerate 2 lagged ones, and fewer than
    // 100 tolerate none.
    v.text = fmt::format("{} lagged frames missed the {} fps deadline ({:.1f} ms).", m.lagged, fps, budget);
  } else if (m.average_ms > 0.72 * budget) {
    // At 60 fps the average may reach 12.0 ms of the 16.67 ms budget; the 95th percentile below
    // may reach 17.5 ms.
    v.text = fmt::format("{:.1f} ms/frame exceeds {:.1f} ms headroom ceiling ({:.0f}% headroom).", m.average_ms,
                         0.72 * budget, headroom);
  } else if (m.p95_ms > 1.05 * budget) {
    v.text = fmt::format("Frame time spikes reached {:.1f} ms (95th percentile), risking stutters at {} fps.", m.p95_ms, fps);
  } else if (m.achieved_fps < 0.96 * fps) {
    // At 60 fps this means under 57.6 fps.
    v.text = fmt::format("Achieved {:.1f} fps, below the {} fps target.", m.achieved_fps, fps);
  } else if (m.cpu_pct && *m.cpu_pct > 85) {
    // A load that wasn't measured is skipped here and can't fail the candidate; the same goes for
    // the GPU.
    v.text = fmt::format("CPU load hit {:.0f}%, leaving too little room for games and scenes.", *m.cpu_pct);
  } else if (m.gpu_pct && *m.gpu_pct > 90) {
    v.text = fmt::format("GPU load hit {:.0f}%, leaving too little room for scene compositing.", *m.gpu_pct);
  } else {
    v.pass = true;
    v.text = fmt::format("Held {} fps at {:.1f} ms/frame ({:.0f}% headroom)", fps, m.average_ms, headroom);
    if (m.cpu_pct) v.text += fmt::format(", {:.0f}% CPU", *m.cpu_pct);
    if (m.gpu_pct) v.text += fmt::format(", {:.0f}% GPU", *m.gpu_pct);
  }
  return v;
}

std::string bench_summary_text(const BenchSummary& s) {
  if (!s.any_candidate) return "No encoder candidates were tested.";
  std::string head;
  if (!s.winner) {
    head = fmt::format("All tested settings pushed the encoder near or past {} fps capacity; {} was lightest ({:.1f} ms/frame).",
                       s.target_fps, s.lightest_name, s.lightest_average_ms);
  } else if (s.winner->at_canvas_size) {
    const auto& w = *s.winner;
    head = fmt::format("{} held {}p{} at {:.1f} ms/frame ({:.0f}% headroom).", w.name, w.height, w.fps, w.average_ms,
                       w.headroom_pct);
  } else {
    const auto& w = *s.winner;
    head = fmt::format("{} passed {}p{} at {:.1f} ms/frame ({:.0f}% headroom); output sized to {}×{} @ {} fps.", w.name,
                       w.height, w.fps, w.average_ms, w.headroom_pct, w.width, w.height, w.fps);
  }
  // Without a bitrate decision for streaming, only the recording's bitrate is told, and a measured
  // upload is left out.
  if (s.decision == BitrateDecision::None) return head + " Local recording set to " + mbps(s.recording_kbps) + " Mbps.";
  std::string upload;
  if (s.upload_kbps) {
    upload = s.platforms < 2 ? fmt::format(" {} Mbps upload measured", mbps(*s.upload_kbps))
                             : fmt::format(" {} Mbps upload shared by {} platforms", mbps(*s.upload_kbps), s.platforms);
  }
  std::string note;
  switch (s.decision) {
    case BitrateDecision::SteppedForUpload:
      note = ", stepped bitrate to " + mbps(s.stream_kbps) + " Mbps so upload stays smooth.";
      break;
    case BitrateDecision::CappedByPlatform:
      // When no platform is named, the sentence says "platform limits" instead.
      note = ", capped bitrate at " + mbps(s.stream_kbps) + " Mbps for " + s.capping_platform.value_or("platform limits") + ".";
      break;
    case BitrateDecision::SetDirectly:
      note = " Set " + mbps(s.stream_kbps) + " Mbps.";
      break;
    default: {
      const std::uint32_t h = s.winner ? s.winner->height : 0;
      const std::uint32_t f = s.winner ? s.winner->fps : s.target_fps;
      note = fmt::format(" Targeted {} Mbps at {}p{} to match encoder headroom.", mbps(s.stream_kbps), h, f);
    }
  }
  return head + upload + note;
}

int x264_preset_rank(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kPresets{"ultrafast", "superfast", "veryfast", "faster", "fast",
                                                            "medium",    "slow",      "slower",   "veryslow"};
  const std::string lower = base::ascii_lower(name);
  for (std::size_t i = 0; i < kPresets.size(); ++i) {
    // Ranks run from 1 for the fastest preset to 9 for the slowest, whatever the letter case:
    // "Faster" gives 4. The 0 below marks an unknown name and sorts under them all.
    if (kPresets[i] == lower) return static_cast<int>(i + 1);
  }
  return 0;
}

}  // namespace corvalith::golive
