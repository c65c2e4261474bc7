// How an alert enters and leaves an overlay and how its text moves: four
// vocabularies of effects and three timings.
#pragma once

#include <cstdint>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class AnimIn : std::uint8_t {
  None, Fade, Rise, Drop, SlideLeft, SlideRight, Zoom, Pop, Bounce, Flip, Wipe, Magnet,
  Slam, Elastic, Bolt, Glitch, Portal, Shatter, Pour, FlipShine, ConfettiPop, Dash, Neon,
};
CORVALITH_JSON_ENUM(AnimIn);

enum class AnimOut : std::uint8_t {
  None, Fade, Sink, Lift, SlideLeft, SlideRight, Zoom, Shrink, Flip, Wipe,
  Dissolve, BlackHole, Zip, Fold, Shatter, TvOff, Fall, Iris, Glitch,
};
CORVALITH_JSON_ENUM(AnimOut);

enum class TextAnim : std::uint8_t {
  None, Wave, Wiggle, Bounce, Pop, Type, Glow, Cascade, PopWave, Decode, Shine, Neon,
  Rgb, Stretch, Spin, Slice, Flow, Liquid, FadeUp, ZoomIn, FlipIn, SlideIn, WordRise,
};
CORVALITH_JSON_ENUM(TextAnim);

enum class TextLoop : std::uint8_t {
  None, Wave, Wiggle, Bounce, Jello, Rubberband, Swing, Tada, Heartbeat, Pulse, Wobble, Shake, Float, Halo,
};
CORVALITH_JSON_ENUM(TextLoop);

// Written with `text_loop` left out when it is none.
struct Anim {
  AnimIn in = AnimIn::None;
  AnimOut out = AnimOut::None;
  TextAnim text = TextAnim::None;
  TextLoop text_loop = TextLoop::None;
  std::uint32_t in_ms = 0;
  std::uint32_t out_ms = 0;
  std::uint32_t text_delay_ms = 0;
  bool operator==(const Anim&) const = default;
};
CORVALITH_JSON_RECORD(Anim);

}  // namespace corvalith::core
