#include "studio/outputs/bench_workload.hpp"

#include <algorithm>

namespace corvalith::studio {

std::vector<std::uint8_t> bench_pattern_frame(std::uint32_t width, std::uint32_t height, std::uint32_t index) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
  const std::uint32_t wd = std::max<std::uint32_t>(width, 1);
  const std::uint32_t hd = std::max<std::uint32_t>(height, 1);
  const std::uint32_t k = index;
  for (std::uint32_t r = 0; r < height; ++r) {
    for (std::uint32_t x = 0; x < width; ++x) {
      auto* p = &px[(static_cast<std::size_t>(r) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>((4335U * k + 255U * x) / wd);
      p[1] = static_cast<std::uint8_t>((r + 11U * k) * 255U / hd);
      p[2] = static_cast<std::uint8_t>(29U * k + (r ^ x));
      p[3] = 255;
    }
  }
  return px;
}

std::optional<BenchWorkload> cpu_workload(std::uint32_t width, std::uint32_t height, const std::atomic<bool>& cancel) {
  BenchWorkload w{width, height, {}};
  w.frames.reserve(kBenchWorkloadFrames);
  const std::uint32_t pairs = (width + 1) / 2;
  for (std::uint32_t f = 0; f < kBenchWorkloadFrames; ++f) {
    if (cancel.load()) return std::nullopt;
    BenchFrame frame;
    frame.y.assign(static_cast<std::size_t>(width) * height, 16);
    frame.uv.assign(static_cast<std::size_t>(width) * height / 2, 128);
    const std::uint32_t bar_start = (width / 24 * f) % width;
    const std::uint32_t bar_end = std::min(width, bar_start + width / 8);
    for (std::uint32_t r = 0; r < height; ++r) {
      auto* row = &frame.y[static_cast<std::size_t>(r) * width];
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t v = ((r + 13 * f) / 2 % 64) + 24;
        if (x >= bar_start && x < bar_end) v += 120;
        if ((((x + 7 * f) ^ (r % 256)) & 0x10U) != 0) v += 44;
        row[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 235));
      }
    }
    for (std::uint32_t r = 0; r < height / 2; ++r) {
      auto* row = &frame.uv[static_cast<std::size_t>(r) * width];
      for (std::uint32_t i = 0; i < pairs && 2 * i + 1 < width + 1; ++i) {
        const std::size_t at = 2 * static_cast<std::size_t>(i);
        if (at < width) row[at] = static_cast<std::uint8_t>(80 + (11 * f + 2 * i) % 96);
        if (at + 1 < width) row[at + 1] = static_cast<std::uint8_t>(80 + (r + 9 * f) % 96);
      }
    }
    w.frames.push_back(std::move(frame));
  }
  return w;
}

const BenchFrame& workload_frame(const BenchWorkload& workload, std::uint64_t i) {
  return workload.frames[i % workload.frames.size()];
}

}  // namespace corvalith::studio
