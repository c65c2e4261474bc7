/*
 * Picks one notice from four counts: both sides behind, drawing slow, the graphics card slow, or
 * encoding behind. The first branch that fits wins, so the graphics card is named only when
 * encoding missed nothing.
 */
#include "studio/host/reads/frame_pacing_notice.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace corvalith::studio {

std::optional<FrameNotice> frame_pacing_notice(std::uint32_t render_missed, std::uint32_t held,
                                               std::uint32_t encoder_skipped, std::uint32_t gpu_waited) {
  const std::uint32_t r = render_missed;
  // Added in 64 bits and then clipped: 4294967295 + 5 stays at 4294967295 instead of wrapping to
  // 4.
  const std::uint64_t sum = std::uint64_t{held} + encoder_skipped;
  const auto encode =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
  if (r > 0 && encode > 0) {
    return FrameNotice{"render and encoder fell behind",
                       fmt::format("{} missed in render, {} missed or skipped in encoding. Lower the quality, "
                                   "resolution, or source load.",
                                   r, encode)};
  }
  if (r > 0) {
    // Widened: twice a count near the top of its range still compares right.
    if (2 * std::uint64_t{gpu_waited} < r) {
      // Under half waited for the card, as with 4 of 10 (8 < 10); at 5 of 10 the card is blamed
      // instead.
      return FrameNotice{"render fell behind",
                         fmt::format("{} missed in render (scene took too long to draw). Use fewer sources or a "
                                     "lower frame rate.",
                                     r)};
    }
    return FrameNotice{"waiting for the GPU",
                       fmt::format("{} of {} missed frames waited for the graphics card. Use fewer or smaller blurs "
                                   "and shadows, hide a preview, or lower the canvas size or frame rate.",
                                   gpu_waited, r)};
  }
  // gpu_waited alone gives no notice, as it counts part of the render misses.
  if (encode == 0) return std::nullopt;
  // At least one of the two counts is above 0 here, so the brackets in the text are never empty.
  std::vector<std::string> parts;
  if (held > 0) parts.push_back(fmt::format("{} held the frame loop back", held));
  if (encoder_skipped > 0) parts.push_back(fmt::format("{} skipped by the encoder", encoder_skipped));
  return FrameNotice{"encoder fell behind",
                     fmt::format("Encoder backlog ({}). Lower the quality or resolution, or use the hardware encoder.",
                                 fmt::join(parts, ", "))};
}

}  // namespace corvalith::studio
