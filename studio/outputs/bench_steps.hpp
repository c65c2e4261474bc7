// The encoder benchmark's walk: the hardware encoder from the largest size down
// until one passes, then x264 for comparison at that size, or, with no hardware
// pass, the x264 presets size by size until one passes; within a time budget.
// One blocking thread runs it, so only one encoder runs at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "studio/outputs/bench_measure.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kBenchCancelled = "cancelled";
inline constexpr std::string_view kNoBenchEncoder =
    "No working video encoder was found on this computer. Install FFmpeg or check your graphics drivers.";
inline constexpr std::string_view kEveryBenchStepFailed = "Every encoder candidate failed to run on this system.";

struct BenchJobInput {
  std::uint32_t canvas_width = 1920;
  std::uint32_t canvas_height = 1080;
  std::uint32_t fps = 60;  // the frame rate asked for
  bool for_recording = false;
  std::chrono::steady_clock::time_point started{};
  std::chrono::nanoseconds budget{};
  std::chrono::nanoseconds step_time{};
  BenchPlan plan;
};

// The label of the step about to run, the steps that ran, how many of them and of the total.
using BenchProgress = std::function<void(const std::string& label, const std::vector<AutoConfigCandidate>& steps,
                                         std::uint32_t completed, std::uint32_t total)>;

[[nodiscard]] std::shared_ptr<ziroraraz::Compositor> private_bench_compositor();

struct BenchStepsDeps {
  std::function<std::vector<BenchCandidate>(const std::atomic<bool>&)> candidates = encoder_candidates;
  // A private compositor for the job's pictures; none: the processor draws them.
  std::function<std::shared_ptr<ziroraraz::Compositor>()> compositor = private_bench_compositor;
  std::function<BenchMeasurement(ziroraraz::Compositor*, BenchWorkloadCache&, const BenchCandidate&, const BenchRung&, std::uint32_t,
                                 const BenchPlan&, const std::shared_ptr<std::atomic<bool>>&,
                                 const BenchLoadSampler&)>
      measure = measure_encoder_candidate;
  BenchLoadSampler load;
};

// 18,000 kbps for a recording benchmark with a short side of 1440 or more, else 8,000.
[[nodiscard]] std::uint32_t bench_bitrate_kbps(const BenchJobInput& in);

[[nodiscard]] std::expected<std::vector<AutoConfigCandidate>, BenchFailure> run_benchmark_steps(
    const BenchJobInput& in, const std::shared_ptr<std::atomic<bool>>& cancel, const BenchProgress& progress,
    const BenchStepsDeps& deps = {});

}  // namespace corvalith::studio
