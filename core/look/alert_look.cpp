/*
 * Gives an alert's look its JSON form, from the small parts up to the full record. The enums and
 * the records for font, colors, offsets, sound, speech and media each get their own form, and the
 * look then nests them as members next to its plain settings. The animation is nested in the same
 * way, but its form is defined with its own type. Nothing here checks ranges or whether values fit
 * together; the code only ties member names and effect texts to the types.
 */
#include "core/look/alert_look.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;
using json::kDefault;

// In the enum forms the texts stand without their enumerators, so their order has to match the
// declaration, and a new text goes where its enumerator stands. Do not count on "none" being
// first: it opens the shadow, sound and media lists but closes the frame list. The quoted member
// names are the stored format, so renaming a C++ member is harmless while its quoted name stays,
// but changing the quoted name cuts off looks already saved under it.
CORVALITH_JSON_ENUM_FORM(FontSource, "bundled", "google", "system")
CORVALITH_JSON_RECORD_FORM(Font, "Font", field("family", &Font::family), field("source", &Font::source),
                           field("size", &Font::size), field("weight", &Font::weight),
                           field("uppercase", &Font::uppercase, kDefault), field("italic", &Font::italic, kDefault),
                           field("letter_spacing", &Font::letter_spacing, kDefault))
CORVALITH_JSON_RECORD_FORM(Colors, "Colors", field("text", &Colors::text), field("highlight", &Colors::highlight),
                           field("plate", &Colors::plate), field("accent", &Colors::accent),
                           field("outline", &Colors::outline))
CORVALITH_JSON_RECORD_FORM(Offsets, "Offsets", field("text_x", &Offsets::text_x), field("text_y", &Offsets::text_y),
                           field("media_x", &Offsets::media_x), field("media_y", &Offsets::media_y))
CORVALITH_JSON_ENUM_FORM(FrameStyle, "plate", "neon", "comic", "glass", "pixel", "banner", "pill", "none")
CORVALITH_JSON_ENUM_FORM(ShadowStyle, "none", "soft", "hard", "glow")
CORVALITH_JSON_ENUM_FORM(BuiltinSound, "none", "chime", "coin", "whoosh", "boing", "bass", "sparkle", "glint",
                         "cascade", "bloom", "lift", "tally", "halo", "droplet", "kalimba", "marimba", "glow", "ember",
                         "pebble", "feather", "hearth", "wink", "sparkle_classic")
CORVALITH_JSON_RECORD_FORM(Sound, "Sound", field("ref", &Sound::ref), field("builtin", &Sound::builtin),
                           field("volume", &Sound::volume))
CORVALITH_JSON_RECORD_FORM(Tts, "Tts", field("enabled", &Tts::enabled), field("min_amount", &Tts::min_amount))
CORVALITH_JSON_ENUM_FORM(MediaKind, "none", "emblem", "image", "video")
CORVALITH_JSON_RECORD_FORM(MediaSlot, "MediaSlot", field("kind", &MediaSlot::kind),
                           field("ref", &MediaSlot::ref, kDefault),
                           field("alt_ref", &MediaSlot::alt_ref, kDefault | json::kSkipNone))
CORVALITH_JSON_ENUM_FORM(LookLayout, "above", "left", "right", "over", "text", "custom")
CORVALITH_JSON_ENUM_FORM(BrandMark, "corner", "divider", "watermark", "notch", "badge", "edge")

CORVALITH_JSON_RECORD_FORM(AlertLook, "AlertLook", field("frame", &AlertLook::frame),
                           field("layout", &AlertLook::layout), field("media", &AlertLook::media),
                           field("media_size", &AlertLook::media_size),
                           field("offsets", &AlertLook::offsets, kDefault), field("title", &AlertLook::title),
                           field("body", &AlertLook::body, kDefault), field("font", &AlertLook::font),
                           field("colors", &AlertLook::colors), field("plate", &AlertLook::plate),
                           field("shadow", &AlertLook::shadow), field("outline", &AlertLook::outline, kDefault),
                           field("anim", &AlertLook::anim), field("motion", &AlertLook::motion, kDefault),
                           field("sound", &AlertLook::sound), field("duration_ms", &AlertLook::duration_ms),
                           field("tts", &AlertLook::tts, kDefault), field("brand", &AlertLook::brand, kDefault),
                           field("css", &AlertLook::css, kDefault))

}  // namespace corvalith::core
