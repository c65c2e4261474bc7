// One measurement of the encoder benchmark: a candidate at one output size,
// encoded for real by the media engine in two passes. The throughput pass feeds
// frames as fast as the encoder takes them, one in flight, so its times are the
// per-frame cost; the real-time pass paces them at the frame rate, so scheduling
// misses show up as lagged frames.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "studio/outputs/bench_candidates.hpp"
#include "studio/outputs/bench_workload.hpp"
#include "studio/settings/auto_config_view.hpp"
#include "ziroraraz/encode/video_encode_settings.hpp"

namespace corvalith::studio {

struct BenchPlan {
  std::uint32_t frames = 0;  // throughput pass
  std::uint32_t warmup = 0;
  std::chrono::nanoseconds duration{};  // real-time pass
};

struct CpuTicks {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};
// The whole machine's processor time so far, from /proc/stat.
[[nodiscard]] std::optional<CpuTicks> read_cpu_ticks();

// How the measurement learns the machine's load over the real-time pass.
struct BenchLoadSampler {
  std::function<std::optional<CpuTicks>()> cpu = read_cpu_ticks;
  std::function<std::optional<double>()> gpu;  // none: the graphics card reports nothing
};

// Why a measurement ended without a result; the step driver logs it and moves on.
struct BenchFailure {
  std::string message;
};

// x264's preset index, the name in any letter case and at most 15 bytes.
[[nodiscard]] std::optional<std::uint8_t> parse_x264_preset(std::string_view name);
[[nodiscard]] ziroraraz::VideoEncodeSettings bench_encoder_settings(const BenchCandidate& c, const BenchRung& rung,
                                                                    std::uint32_t bitrate_kbps);

// Nothing when the flag was set.
using BenchMeasurement = std::expected<std::optional<AutoConfigCandidate>, BenchFailure>;
// The workload comes from the compositor when there is one, else (or when it fails) from the processor.
[[nodiscard]] BenchMeasurement measure_encoder_candidate(ziroraraz::Compositor* compositor, BenchWorkloadCache& cache, const BenchCandidate& candidate,
                                                         const BenchRung& rung, std::uint32_t bitrate_kbps,
                                                         const BenchPlan& plan,
                                                         const std::shared_ptr<std::atomic<bool>>& cancel,
                                                         const BenchLoadSampler& load);

}  // namespace corvalith::studio
