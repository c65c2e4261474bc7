// From the benchmark's measurements to settings: the pick (the largest output that
// passed, hardware before software between equals) with the sentence that explains
// it, and the compact summary kept under "studio_bench" for the next start.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "studio/outputs/bench_measure.hpp"
#include "studio/settings/auto_config_view.hpp"
#include "studio/settings/studio_bench.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kNoCandidatesTested = "No encoder candidates were tested.";

// What the measured upload leaves the stream; with nothing measured it limits nothing.
struct UploadBudget {
  std::optional<std::uint32_t> upload_kbps;  // as measured
  std::uint32_t platforms = 1;               // destinations sharing that upload
  std::optional<std::uint32_t> stream_kbps;  // the most the main stream's video may take
  bool operator==(const UploadBudget&) const = default;
};

// The strictest platform among the go-live destinations the stream goes to.
struct PlatformBitrateCap {
  std::string platform;  // its name in the sentence: "Twitch" or "Kick"
  std::uint32_t kbps = 0;  // the most its video may take
  bool operator==(const PlatformBitrateCap&) const = default;
};

struct BenchPickInput {
  std::uint32_t canvas_width = 1920;
  std::uint32_t canvas_height = 1080;
  std::uint32_t fps = 60;
  AutoConfigMode mode = AutoConfigMode::Stream;
  UploadBudget upload;
  std::optional<PlatformBitrateCap> platform_cap;
};

[[nodiscard]] std::expected<AutoConfigRecommendation, BenchFailure> recommend_from_bench(
    const std::vector<AutoConfigCandidate>& results, const BenchPickInput& in);

[[nodiscard]] PersistedStudioBench studio_bench_from_results(const std::vector<AutoConfigCandidate>& results,
                                                             const AutoConfigRecommendation& pick,
                                                             std::string host_sig, std::int64_t now_ms);

}  // namespace corvalith::studio
