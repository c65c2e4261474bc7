// The motion settings of an alert look beside its entrance and exit: an
// effect while on screen, particles, bounce and speed, the impact effects on
// landing, position and direction, impact sounds, a beat, and the recipe the
// settings came from. Every member has a default; `Motion{}` is the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class IdleEffect : std::uint8_t { None, Breathe, Float, Shimmer, Glow, Jelly, Heartbeat };
CORVALITH_JSON_ENUM(IdleEffect);
enum class Particles : std::uint8_t { Auto, None, Confetti, Sparks, Petals, Coins, Embers, Stars };
CORVALITH_JSON_ENUM(Particles);
enum class MotionColors : std::uint8_t { Brand, Rainbow, Gold, White, Custom };
CORVALITH_JSON_ENUM(MotionColors);
// The cells of a three by three grid: row (top, middle, bottom), then column.
enum class MotionPosition : std::uint8_t { Tl, Tc, Tr, Ml, Mc, Mr, Bl, Bc, Br };
CORVALITH_JSON_ENUM(MotionPosition);
enum class MotionDirection : std::uint8_t { Auto, Top, Left, Right, Bottom };
CORVALITH_JSON_ENUM(MotionDirection);
enum class MotionRecipe : std::uint8_t { Heavy, Arcade, Cyber, Molten, Storm, Party, Clean };
CORVALITH_JSON_ENUM(MotionRecipe);

struct Motion {
  IdleEffect idle = IdleEffect::None;
  Particles particles = Particles::Auto;
  MotionColors colors = MotionColors::Brand;
  std::string custom_color = "#ff5aa5";  // used when `colors` is custom
  std::uint8_t bounce = 45;
  std::uint16_t speed = 100;  // hundredths of normal speed
  std::uint16_t stagger = 34;  // ms between letters
  bool shake = true;
  bool flash = true;
  bool vignette = true;
  bool zoom_punch = true;
  bool by_amount = true;  // bigger amounts hit harder
  MotionPosition position = MotionPosition::Mc;
  MotionDirection direction = MotionDirection::Auto;
  bool impact_sounds = false;
  bool beat = false;
  std::uint16_t bpm = 120;
  std::optional<MotionRecipe> recipe;  // none: the streamer's own settings
  bool operator==(const Motion&) const = default;
};
CORVALITH_JSON_RECORD(Motion);

}  // namespace corvalith::core
