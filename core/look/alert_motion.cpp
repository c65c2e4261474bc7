#include "core/look/alert_motion.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

CORVALITH_JSON_ENUM_FORM(IdleEffect, "none", "breathe", "float", "shimmer", "glow", "jelly", "heartbeat")
CORVALITH_JSON_ENUM_FORM(Particles, "auto", "none", "confetti", "sparks", "petals", "coins", "embers", "stars")
CORVALITH_JSON_ENUM_FORM(MotionColors, "brand", "rainbow", "gold", "white", "custom")
CORVALITH_JSON_ENUM_FORM(MotionPosition, "tl", "tc", "tr", "ml", "mc", "mr", "bl", "bc", "br")
CORVALITH_JSON_ENUM_FORM(MotionDirection, "auto", "top", "left", "right", "bottom")
CORVALITH_JSON_ENUM_FORM(MotionRecipe, "heavy", "arcade", "cyber", "molten", "storm", "party", "clean")

CORVALITH_JSON_RECORD_FORM(Motion, "Motion", json::kAllDefault, field("idle", &Motion::idle),
                           field("particles", &Motion::particles), field("colors", &Motion::colors),
                           field("custom_color", &Motion::custom_color), field("bounce", &Motion::bounce),
                           field("speed", &Motion::speed), field("stagger", &Motion::stagger),
                           field("shake", &Motion::shake), field("flash", &Motion::flash),
                           field("vignette", &Motion::vignette), field("zoom_punch", &Motion::zoom_punch),
                           field("by_amount", &Motion::by_amount), field("position", &Motion::position),
                           field("direction", &Motion::direction), field("impact_sounds", &Motion::impact_sounds),
                           field("beat", &Motion::beat), field("bpm", &Motion::bpm), field("recipe", &Motion::recipe))

}  // namespace corvalith::core
