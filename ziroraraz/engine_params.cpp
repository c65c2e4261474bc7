/*
 * Turns the frame rate settings into an exact fraction and a frame length in whole nanoseconds.
 */
#include "ziroraraz/engine_params.hpp"

namespace corvalith::ziroraraz {

CanvasRate canvas_of(const EngineParams& p) {
  if (p.ntsc) return {p.width, p.height, p.fps * 1000, 1001};
  return {p.width, p.height, p.fps, 1};
}

std::uint64_t frame_period_ns(std::uint32_t fps, bool ntsc) {
  const std::uint64_t f = fps == 0 ? 1 : fps;
  // At 30 fps this is 1.001e12 / 30,000 = 33,366,666 ns, the fraction dropped.
  if (ntsc) return 1'001'000'000'000ULL / (f * 1000);
  return 1'000'000'000ULL / f;
}

}  // namespace corvalith::ziroraraz
