// One step of an automatic sideways pan: the item moves a quarter of the way toward
// keeping the detected subject in the middle of the canvas, not at all for offsets
// under 3 % of the canvas width, and never so far that a strip of canvas shows
// beside a picture wider than the canvas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "studio/document/stage.hpp"

namespace corvalith::studio {

struct FollowTarget {
  std::string scene;
  std::int64_t item = 0;
  std::uint32_t misses = 0;  // steps without a detection
};
// The subject's left edge and width, as fractions of the source picture's width.
struct Detection {
  double left = 0;
  double width = 0;
};

[[nodiscard]] StageResult<void> follow_step(Stage& stage, FollowTarget& target, std::optional<Detection> detection);

}  // namespace corvalith::studio
