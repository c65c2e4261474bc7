// The whole look of one alert as a design draws it: frame and layout, media,
// title and body, the styling of the text, animation and motion, sound and
// speech, length, the brand mark and an extra style sheet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "core/look/alert_anim.hpp"
#include "core/look/alert_motion.hpp"

namespace corvalith::core {

enum class FontSource : std::uint8_t { Bundled, Google, System };
CORVALITH_JSON_ENUM(FontSource);

struct Font {
  std::string family;
  FontSource source = FontSource::Bundled;
  std::uint32_t size = 0;
  std::uint32_t weight = 0;
  bool uppercase = false;
  bool italic = false;
  float letter_spacing = 0;
  bool operator==(const Font&) const = default;
};
CORVALITH_JSON_RECORD(Font);

// Colour texts as written; the form does not check them.
struct Colors {
  std::string text;
  std::string highlight;
  std::string plate;
  std::string accent;
  std::string outline;
  bool operator==(const Colors&) const = default;
};
CORVALITH_JSON_RECORD(Colors);

struct Offsets {
  std::int32_t text_x = 0;
  std::int32_t text_y = 0;
  std::int32_t media_x = 0;
  std::int32_t media_y = 0;
  bool operator==(const Offsets&) const = default;
};
CORVALITH_JSON_RECORD(Offsets);

enum class FrameStyle : std::uint8_t { Plate, Neon, Comic, Glass, Pixel, Banner, Pill, None };
CORVALITH_JSON_ENUM(FrameStyle);
enum class ShadowStyle : std::uint8_t { None, Soft, Hard, Glow };
CORVALITH_JSON_ENUM(ShadowStyle);

enum class BuiltinSound : std::uint8_t {
  None, Chime, Coin, Whoosh, Boing, Bass, Sparkle, Glint, Cascade, Bloom, Lift, Tally,
  Halo, Droplet, Kalimba, Marimba, Glow, Ember, Pebble, Feather, Hearth, Wink, SparkleClassic,
};
CORVALITH_JSON_ENUM(BuiltinSound);

struct Sound {
  std::optional<std::string> ref;  // the streamer's own sound file
  BuiltinSound builtin = BuiltinSound::None;
  std::uint8_t volume = 0;  // percent; not capped by the form
  bool operator==(const Sound&) const = default;
};
CORVALITH_JSON_RECORD(Sound);

// Whether the alert reads the viewer's message aloud, from which amount.
struct Tts {
  bool enabled = false;
  double min_amount = 0;
  bool operator==(const Tts&) const = default;
};
CORVALITH_JSON_RECORD(Tts);

enum class MediaKind : std::uint8_t { None, Emblem, Image, Video };
CORVALITH_JSON_ENUM(MediaKind);

struct MediaSlot {
  MediaKind kind = MediaKind::None;
  std::optional<std::string> ref;      // written as null when none
  std::optional<std::string> alt_ref;  // left out when none
  bool operator==(const MediaSlot&) const = default;
};
CORVALITH_JSON_RECORD(MediaSlot);

enum class LookLayout : std::uint8_t { Above, Left, Right, Over, Text, Custom };
CORVALITH_JSON_ENUM(LookLayout);
enum class BrandMark : std::uint8_t { Corner, Divider, Watermark, Notch, Badge, Edge };
CORVALITH_JSON_ENUM(BrandMark);

struct AlertLook {
  FrameStyle frame = FrameStyle::Plate;
  LookLayout layout = LookLayout::Above;
  MediaSlot media;
  std::uint32_t media_size = 0;
  Offsets offsets;
  std::string title;
  std::string body;
  Font font;
  Colors colors;
  bool plate = false;
  ShadowStyle shadow = ShadowStyle::None;
  float outline = 0;
  Anim anim;
  Motion motion;
  Sound sound;
  std::uint32_t duration_ms = 0;
  Tts tts;
  BrandMark brand = BrandMark::Corner;
  std::string css;
  bool operator==(const AlertLook&) const = default;
};
CORVALITH_JSON_RECORD(AlertLook);

}  // namespace corvalith::core
