// The program-side controls beside the plain scene switch: Studio Mode's cut, the
// T-bar that takes the preview when let go past half way, and the fade of the whole
// program to black and back; with the two readers that go with them.
#pragma once

#include <cstdint>
#include <string>

#include "studio/document/stage.hpp"

namespace corvalith::studio {

struct TbarPosition {
  float at = 0.0F;
  bool held = false;  // answered as "active"
  bool operator==(const TbarPosition&) const = default;
};

struct DefaultTransition {
  std::string kind;
  std::uint32_t duration_ms = 0;
  bool operator==(const DefaultTransition&) const = default;
};

inline constexpr std::uint32_t kShortestBlackFadeMs = 300;

// The preview on air at once; "Studio Mode is off." without one.
[[nodiscard]] StageResult<void> studio_mode_cut(Stage& stage);
// Held: the position, within 0 to 1. Let go at one half or more: the preview taken
// with the stage's own transition; below that nothing is taken.
[[nodiscard]] StageResult<TbarPosition> tbar_move(Stage& stage, float at, bool release);
// The program faded to black (over the default transition's duration, at least
// 300 ms), or back to the scene on air before; the engine is started when needed.
// Answers the new state.
[[nodiscard]] StageResult<bool> toggle_black(Stage& stage);
[[nodiscard]] DefaultTransition default_transition(Stage& stage);
// False while no engine runs.
[[nodiscard]] bool black_state(Stage& stage);

}  // namespace corvalith::studio
