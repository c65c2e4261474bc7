// The encoder benchmark's pictures: 24 moving NV12 frames per output size, made
// once per size and shared by every candidate of one job, so that each encoder
// sees the same motion and detail.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {
class Compositor;
}

namespace corvalith::studio {

inline constexpr std::size_t kBenchWorkloadFrames = 24;

struct BenchFrame {
  std::vector<std::uint8_t> y;   // width × height, stride the width
  std::vector<std::uint8_t> uv;  // width × height / 2, U then V per pair
};

struct BenchWorkload {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<BenchFrame> frames;
};

using BenchWorkloadCache = std::map<std::pair<std::uint32_t, std::uint32_t>, BenchWorkload>;

// A synthetic BGRA picture, 4 bytes a pixel.
[[nodiscard]] std::vector<std::uint8_t> bench_pattern_frame(std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t index);
// The workload drawn on the processor; none when the flag is set before a frame.
[[nodiscard]] std::optional<BenchWorkload> cpu_workload(std::uint32_t width, std::uint32_t height,
                                                        const std::atomic<bool>& cancel);
// The workload drawn by a compositor: a five-layer scene of moving pictures, one
// with a shadow, read back as NV12; none when the flag is set before a frame.
[[nodiscard]] std::expected<std::optional<BenchWorkload>, ziroraraz::EngineError> compositor_workload(
    ziroraraz::Compositor& compositor, std::uint32_t width, std::uint32_t height, const std::atomic<bool>& cancel);
// Frame i modulo 24.
[[nodiscard]] const BenchFrame& workload_frame(const BenchWorkload& workload, std::uint64_t i);

}  // namespace corvalith::studio
