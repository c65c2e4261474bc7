/*
 * Gives the alert animation types their JSON form: a text for each effect and a member name for
 * each field of the record.
 */
#include "core/look/alert_anim.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;

// The lists name no enumerators, so a text belongs to its value by position alone: "drop" is
// fourth, as AnimIn::Drop is. A new effect must go at the same place in the enum and here, or the
// texts after it shift. The same effect name may stand at different places in different lists, as
// "glitch" does for entering and leaving.
CORVALITH_JSON_ENUM_FORM(AnimIn, "none", "fade", "rise", "drop", "slide_left", "slide_right", "zoom", "pop", "bounce",
                         "flip", "wipe", "magnet", "slam", "elastic", "bolt", "glitch", "portal", "shatter", "pour",
                         "flip_shine", "confetti_pop", "dash", "neon")
CORVALITH_JSON_ENUM_FORM(AnimOut, "none", "fade", "sink", "lift", "slide_left", "slide_right", "zoom", "shrink", "flip",
                         "wipe", "dissolve", "black_hole", "zip", "fold", "shatter", "tv_off", "fall", "iris", "glitch")
CORVALITH_JSON_ENUM_FORM(TextAnim, "none", "wave", "wiggle", "bounce", "pop", "type", "glow", "cascade", "pop_wave",
                         "decode", "shine", "neon", "rgb", "stretch", "spin", "slice", "flow", "liquid", "fade_up",
                         "zoom_in", "flip_in", "slide_in", "word_rise")
CORVALITH_JSON_ENUM_FORM(TextLoop, "none", "wave", "wiggle", "bounce", "jello", "rubberband", "swing", "tada",
                         "heartbeat", "pulse", "wobble", "shake", "float", "halo")

CORVALITH_JSON_RECORD_FORM(Anim, "Anim", json::field("in", &Anim::in), json::field("out", &Anim::out),
                           json::field("text", &Anim::text),
                           json::field("text_loop", &Anim::text_loop, json::kDefault | json::kSkipDefault),
                           json::field("in_ms", &Anim::in_ms), json::field("out_ms", &Anim::out_ms),
                           json::field("text_delay_ms", &Anim::text_delay_ms, json::kDefault))

}  // namespace corvalith::core
