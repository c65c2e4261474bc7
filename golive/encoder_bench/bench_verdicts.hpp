// The texts of the Studio's encoder benchmark: one candidate's verdict, the
// closing summary and the ranking of x264 presets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::golive {

struct CandidateMeasure {
  std::uint32_t target_fps = 0;  // 0 counts as 1
  std::uint32_t frames = 0;
  std::uint64_t skipped = 0;
  std::uint64_t lagged = 0;
  double average_ms = 0;
  double p95_ms = 0;
  double max_ms = 0;
  double achieved_fps = 0;
  std::optional<double> cpu_pct;
  std::optional<double> gpu_pct;
  bool hardware = false;
};

struct CandidateVerdict {
  bool pass = false;
  std::string text;
  double average_ms = 0, p95_ms = 0, max_ms = 0, budget_ms = 0;  // two decimals
  double achieved_fps = 0, headroom_pct = 0;                     // one decimal
  std::optional<double> cpu_pct, gpu_pct;                        // one decimal
  bool hardware = false;
};

[[nodiscard]] CandidateVerdict bench_candidate_verdict(const CandidateMeasure& m);

struct BenchWinner {
  std::string name;
  std::uint32_t width = 0, height = 0, fps = 0;
  double average_ms = 0;
  double headroom_pct = 0;
  bool at_canvas_size = true;  // else the output was sized down
};

enum class BitrateDecision : std::uint8_t { None, SteppedForUpload, CappedByPlatform, SetDirectly, Targeted };

struct BenchSummary {
  bool any_candidate = true;
  std::uint32_t target_fps = 0;
  std::optional<BenchWinner> winner;  // none: no candidate passed
  std::string lightest_name;
  double lightest_average_ms = 0;
  std::uint32_t recording_kbps = 0;
  BitrateDecision decision = BitrateDecision::None;
  std::uint32_t stream_kbps = 0;
  std::optional<std::string> capping_platform;
  std::optional<std::uint32_t> upload_kbps;
  std::uint32_t platforms = 0;
};

[[nodiscard]] std::string bench_summary_text(const BenchSummary& s);

// "ultrafast" 1 … "veryslow" 9 in any letter case; any other name 0.
[[nodiscard]] int x264_preset_rank(std::string_view name);

}  // namespace corvalith::golive
