// Scene transitions: one frame of a switch from scene A to scene B, mixed on the
// card the way OBS's transitions mix them.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "ziroraraz/gpu/draw_item.hpp"

namespace corvalith::ziroraraz {

namespace transitions {
struct Cut {};
struct Fade {};
struct FadeToColor {
  float switch_point = 0.5F;
  std::uint32_t color = 0xFF000000;  // byte 0 red, 1 green, 2 blue, 3 alpha (unused)
};
// Directions: 0 left, 1 right, 2 up, 3 down.
struct Slide {
  std::uint8_t direction = 0;
};
struct Swipe {
  bool swipe_in = false;
  std::uint8_t direction = 0;
};
struct Move {};
struct Luma {
  Pixels picture;
  float softness = 0;
  bool invert = false;
};
}  // namespace transitions

using TransitionKind =
    std::variant<transitions::Cut, transitions::Fade, transitions::FadeToColor,
                 transitions::Slide, transitions::Swipe, transitions::Move, transitions::Luma>;

struct TransitionFrame {
  std::vector<DrawItem> scene_a;
  std::vector<DrawItem> scene_b;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TransitionKind kind;
  float progress = 0;  // 0 at the start of the switch, 1 at its end
};

}  // namespace corvalith::ziroraraz
