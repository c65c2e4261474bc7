/*
 * Validates the JSON settings of one design layer, or of a design's style object, and returns the
 * first problem found, or nothing when all checks pass. validate_layer_config picks a per-type
 * function by the "type" member, and only if that finds nothing goes on to the animation and
 * custom CSS members shared by the types. The per-type functions are ordered lists of field
 * checks, so their order decides which problem is reported when several fields are wrong. Members
 * that no list names are passed over without a problem. The JSON is only read, and nothing is kept
 * between calls.
 */
#include "core/design/checks/design_layer_check.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/json/codec.hpp"
#include "base/json/value.hpp"
#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/look/alert_anim.hpp"
#include "core/look/alert_look.hpp"
#include "core/look/choice_field.hpp"
#include "core/look/colour_value.hpp"
#include "core/look/custom_css.hpp"

namespace corvalith::core {

namespace {

using Problem = std::optional<DesignProblem>;
using design_problem::Fixed;
using Names = std::span<const std::string_view>;

// Used only for the problem text. The dispatch in validate_layer_config compares against its own
// literals, so a new type has to be added in both places.
constexpr std::string_view kLayerTypes[] = {"image", "video", "text", "shape", "frame",
                                            "webcam", "brand", "fx", "music", "sound"};
// Matched byte for byte, so "snow" passes and "Snow" does not. The problem text lists the names in
// this order.
constexpr std::string_view kFxPresets[] = {"hex", "nightdrive", "wasteland", "circuit", "tunnel",
                                           "dunes", "forge", "arena", "coderain", "orbit",
                                           "sonar", "confetti", "embers", "snow", "sparkles"};
// Shared by the "on_show" and "at_zero" members of a sound layer, so a cue added here becomes
// valid for both.
constexpr std::string_view kSoundCues[] = {"whoosh", "riser", "impact", "tick", "chime", "glitch"};
constexpr std::string_view kImageFits[] = {"cover", "contain", "fill"};
constexpr std::string_view kVideoFits[] = {"contain", "cover", "fill"};
constexpr std::string_view kAligns[] = {"left", "center", "right"};
constexpr std::string_view kCountdownLooks[] = {"digital", "thin", "ring", "bar", "flip", "roll", "words"};
constexpr std::string_view kShapes[] = {"rect", "ellipse", "line", "slant", "triangle"};
constexpr std::string_view kFrameStyles[] = {"line", "double", "corners", "notch", "glow"};
constexpr std::string_view kBrandVariants[] = {"mark", "badge", "watermark"};
constexpr std::string_view kMusicLooks[] = {"wave", "pulse"};
constexpr std::string_view kSoundLoops[] = {"rain", "wind", "pad", "hum"};
// "none" is an ordinary entry here, so switching the animation off is a valid choice and does not
// need the member to be left out.
constexpr std::string_view kAnimIns[] = {"none", "fade", "rise", "drop", "slide_left", "slide_right",
                                         "zoom", "pop", "bounce", "flip", "wipe", "magnet"};
constexpr std::string_view kAnimLoops[] = {"none", "float", "pulse", "shimmer", "drift"};

// The member's value, or null when it is absent or null.
const json::Value* member(const json::Value& obj, std::string_view key) {
  // The result points into obj, so it holds only while obj lives and is not changed. Treating null
  // like absent lets {"size":null} pass as an unset option and makes {"type":null} read as a
  // missing type.
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// Builds a problem unconditionally, so callers test the type first. The plain DesignProblem it
// returns converts to a filled Problem at their return.
DesignProblem must_be_text(std::string_view label, std::string_view key) {
  return field_problem(fmt::format("{}.{}", label, key), Fixed::MustBeText);
}

bool in(Names names, std::string_view s) {
  for (auto n : names) {
    if (n == s) return true;
  }
  return false;
}

// A required media member: absent, null or not a text gives `missing`.
Problem required_media(const json::Value& obj, Fixed missing) {
  const json::Value* v = member(obj, "media");
  // Absent and null take the caller's own problem, such as picking a picture, while a value like 5
  // goes on to the next test and is reported as not being text.
  if (v == nullptr) return field_problem("config.media", missing);
  if (!v->is_string()) return must_be_text("config", "media");
  return check_media_value("config.media", v->get_ref<const std::string&>());
}

// Only absent and null skip the check. An empty text counts as a value and is refused by
// is_media_ref.
Problem optional_media(const json::Value& obj, std::string_view key) {
  const json::Value* v = member(obj, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return must_be_text("config", key);
  return check_media_value(fmt::format("config.{}", key), v->get_ref<const std::string&>());
}

// Takes the label as a parameter because the same check serves layers under "config" and the style
// object under "config.style".
Problem optional_font(const json::Value& obj, std::string_view label, std::string_view key) {
  const json::Value* v = member(obj, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return must_be_text(label, key);
  return check_font_value(fmt::format("{}.{}", label, key), v->get_ref<const std::string&>());
}

Problem text_length(const json::Value& obj, std::string_view key, std::size_t max) {
  const json::Value* v = member(obj, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return must_be_text("config", key);
  // Counts characters rather than bytes, so accented or Asian text gets the same room as ASCII.
  // The limit itself is allowed: with max 40, 40 characters pass and 41 do not.
  if (base::count_chars(v->get_ref<const std::string&>()) > max)
    return field_problem(fmt::format("config.{}", key), design_problem::TooLong{max});
  return std::nullopt;
}

// Runs checks in order; the first problem wins.
template <class... F>
Problem first_of(F&&... checks) {
  // The fold over || assigns each result to p and tests it, so it stops at the first check that
  // yields a problem and the later ones never run. If all pass, p ends up holding the last empty
  // result.
  Problem p;
  ((p = checks()) || ...);
  return p;
}

// Defers one check until first_of reaches it.
#define DEFER(expr) [&]() -> Problem { return expr; }

// The picture is the only required member and comes first, so a layer with no media and a bad
// radius is reported for the media.
Problem image_layer(const json::Value& c) {
  return first_of(DEFER(required_media(c, Fixed::PickPicture)),
                  DEFER(check_choice_field(c, "config", "fit", kImageFits)),
                  DEFER(check_number_field(c, "config", "radius", 0, 2000)));
}

// Only "media" is required. "alt_media" and "poster" may be left out but must have the same form
// as "media" when given. Volume is a fraction from 0 to 1 here, unlike the scale up to 100 that an
// alert look's sound uses.
Problem video_layer(const json::Value& c) {
  return first_of(DEFER(required_media(c, Fixed::PickVideo)),
                  DEFER(optional_media(c, "alt_media")), DEFER(optional_media(c, "poster")),
                  DEFER(check_choice_field(c, "config", "fit", kVideoFits)),
                  DEFER(check_number_field(c, "config", "radius", 0, 400)), DEFER(check_bool_field(c, "config", "loop")),
                  DEFER(check_bool_field(c, "config", "muted")),
                  DEFER(check_number_field(c, "config", "volume", 0, 1)),
                  DEFER(check_number_field(c, "config", "playback_rate", 0.25, 4)),
                  DEFER(check_number_field(c, "config", "hue", -180, 180)));
}

// No member is required, so {"type":"text"} alone passes. The shadow, text_anim and text_loop
// choices come from the enums' wire names rather than from a list in this namespace, so they
// follow those enums when a value is added. Numeric members may be fractions, so a countdown of
// 1.5 is in range.
Problem text_layer(const json::Value& c) {
  return first_of(
      DEFER(text_length(c, "text", 500)), DEFER(optional_font(c, "config", "font")),
      DEFER(check_number_field(c, "config", "size", 6, 400)), DEFER(check_number_field(c, "config", "weight", 100, 900)),
      DEFER(check_colour_field(c, "config", "color")), DEFER(check_choice_field(c, "config", "align", kAligns)),
      DEFER(check_bool_field(c, "config", "uppercase")), DEFER(check_bool_field(c, "config", "italic")),
      DEFER(check_number_field(c, "config", "letter_spacing", -0.2, 1)),
      DEFER(check_choice_field(c, "config", "shadow", json::enum_form<ShadowStyle>().wire)),
      DEFER(check_number_field(c, "config", "outline", 0, 20)), DEFER(check_colour_field(c, "config", "outline_color")),
      DEFER(check_choice_field(c, "config", "text_anim", json::enum_form<TextAnim>().wire)),
      DEFER(check_choice_field(c, "config", "text_loop", json::enum_form<TextLoop>().wire)),
      DEFER(check_number_field(c, "config", "countdown", 1, 86400)),
      DEFER(check_choice_field(c, "config", "countdown_look", kCountdownLooks)),
      DEFER(check_bool_field(c, "config", "countdown_restart")), DEFER(check_bool_field(c, "config", "countdown_show")),
      DEFER(check_bool_field(c, "config", "countdown_up")));
}

// Each member is checked whichever shape is chosen, so a bad radius is a problem even when the
// shape is "ellipse".
Problem shape_layer(const json::Value& c) {
  return first_of(DEFER(check_choice_field(c, "config", "shape", kShapes)), DEFER(check_colour_field(c, "config", "fill")),
                  DEFER(check_colour_field(c, "config", "fill2")), DEFER(check_number_field(c, "config", "angle", 0, 360)),
                  DEFER(check_colour_field(c, "config", "stroke")),
                  DEFER(check_number_field(c, "config", "stroke_width", 0, 50)),
                  DEFER(check_number_field(c, "config", "radius", 0, 2000)));
}

// Serves both "frame" and "webcam" layers, so a changed limit here applies to the two of them.
Problem frame_layer(const json::Value& c) {
  return first_of(DEFER(check_choice_field(c, "config", "style", kFrameStyles)),
                  DEFER(check_colour_field(c, "config", "color")), DEFER(check_colour_field(c, "config", "accent")),
                  DEFER(check_number_field(c, "config", "thickness", 1, 40)),
                  DEFER(check_number_field(c, "config", "radius", 0, 400)), DEFER(text_length(c, "label", 40)));
}

Problem brand_layer(const json::Value& c) {
  return first_of(DEFER(check_choice_field(c, "config", "variant", kBrandVariants)),
                  DEFER(check_colour_field(c, "config", "color")));
}

Problem fx_layer(const json::Value& c) {
  // Written out as a lambda because it needs several statements, while DEFER wraps a single
  // expression. Unlike the optional choice fields, an absent or null preset is a problem of its
  // own.
  const auto preset = [&]() -> Problem {
    const json::Value* v = member(c, "preset");
    if (v == nullptr) return field_problem("config.preset", Fixed::PickPreset);
    if (!v->is_string()) return must_be_text("config", "preset");
    const auto& s = v->get_ref<const std::string&>();
    if (!in(kFxPresets, s)) return field_problem("config.preset", design_problem::NotOneOf{s, kFxPresets});
    return std::nullopt;
  };
  return first_of(preset, DEFER(check_colour_field(c, "config", "color")), DEFER(check_colour_field(c, "config", "color2")),
                  DEFER(check_colour_field(c, "config", "background")),
                  DEFER(check_number_field(c, "config", "speed", 0.25, 3)),
                  DEFER(check_number_field(c, "config", "density", 0.5, 2)),
                  DEFER(check_bool_field(c, "config", "reactive")));
}

Problem music_layer(const json::Value& c) {
  return first_of(DEFER(check_choice_field(c, "config", "look", kMusicLooks)),
                  DEFER(check_colour_field(c, "config", "color")), DEFER(check_colour_field(c, "config", "color2")),
                  DEFER(check_colour_field(c, "config", "text_color")),
                  DEFER(check_colour_field(c, "config", "background")), DEFER(optional_font(c, "config", "font")),
                  DEFER(check_number_field(c, "config", "title_size", 8, 160)),
                  DEFER(check_bool_field(c, "config", "show_title")), DEFER(check_bool_field(c, "config", "only_playing")));
}

// The named cues and the media members are checked independently, so a layer may carry both
// "on_show" and "on_show_media", or neither. Nothing here is required.
Problem sound_layer(const json::Value& c) {
  return first_of(DEFER(check_choice_field(c, "config", "on_show", kSoundCues)),
                  DEFER(check_choice_field(c, "config", "at_zero", kSoundCues)),
                  DEFER(check_choice_field(c, "config", "loop", kSoundLoops)), DEFER(optional_media(c, "on_show_media")),
                  DEFER(optional_media(c, "loop_media")), DEFER(check_bool_field(c, "config", "last_ticks")),
                  DEFER(check_bool_field(c, "config", "duck")), DEFER(check_number_field(c, "config", "volume", 0, 1)));
}

Problem anim_and_css(const json::Value& c) {
  // Uses find instead of member so that an explicit null is not skipped: {"anim":null} is reported
  // as not being an object, while leaving "anim" out is fine.
  if (const auto it = c.find("anim"); it != c.end()) {
    if (!it->is_object()) return field_problem("config.anim", Fixed::MustBeObject);
    // Passing the nested object with the label "config.anim" makes the problems name the full
    // path, such as config.anim.delay_ms.
    if (auto p = first_of(DEFER(check_choice_field(*it, "config.anim", "in", kAnimIns)),
                          DEFER(check_number_field(*it, "config.anim", "delay_ms", 0, 10000)),
                          DEFER(check_choice_field(*it, "config.anim", "loop", kAnimLoops))))
      return p;
  }
  // Here null does count as absent, unlike "anim" above.
  if (const json::Value* css = member(c, "css")) {
    if (!css->is_string()) return must_be_text("config", "css");
    return check_custom_css("config.css", css->get_ref<const std::string&>());
  }
  return std::nullopt;
}

bool valid_variant(const json::Value& v) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  // Counting bytes is enough for the limit of 24, because the loop below lets through only ASCII
  // letters and underscores. Thus "neon_dark" passes, while "Neon" and "neon2" do not.
  if (s.empty() || s.size() > 24) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

#undef DEFER

}  // namespace

bool is_media_ref(std::string_view t) {
  constexpr std::string_view kAsset = "asset:";
  // The prefix settles which form applies: a text starting with "asset:" is judged only as a path
  // and never gets a second try as an id.
  if (t.starts_with(kAsset)) {
    const auto path = t.substr(kAsset.size());
    // The limit covers the path alone, without the prefix. A leading slash is refused so that the
    // path stays relative.
    if (path.empty() || path.size() > 200 || path.front() == '/') return false;
    // Looks for ".." anywhere, not just as a whole path step, so "a..b.png" is refused along with
    // "../a.png".
    if (path.find("..") != std::string_view::npos || path.find("//") != std::string_view::npos) return false;
    for (char c : path) {
      // Only lowercase letters are allowed in paths, so "asset:A.png" fails. Backslashes, spaces
      // and percent signs are refused as well.
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/')) return false;
    }
    return true;
  }
  // An id such as "abc" may mix upper and lower case but has no punctuation, so a slash or dot
  // without the prefix is refused.
  if (t.empty() || t.size() > 64) return false;
  for (char c : t) {
    if (!base::is_ascii_alnum(c)) return false;
  }
  return true;
}

bool is_font_name(std::string_view t) {
  // Counted in characters, so a name in a non-Latin script is not cut short by its longer UTF-8
  // form.
  const auto n = base::count_chars(t);
  if (n == 0 || n > 60) return false;
  bool last_space = true;  // no space at the start
  char32_t last = 0;
  for (auto it = base::Utf8Chars(t).begin(), end = base::Utf8Chars(t).end(); it != end; ++it) {
    const char32_t c = *it;
    // Malformed UTF-8 ends the check here, before the decoded character is classified.
    if (!it.valid()) return false;
    if (c == ' ') {
      // Catches a second space in a row and, through the starting value of last_space, one at the
      // front. For "Open  Sans" the first space sets the flag and the second one fails.
      if (last_space) return false;
      last_space = true;
    } else if (c == '-' || base::is_alphabetic(c) || base::is_numeric(c)) {
      last_space = false;
    } else {
      return false;
    }
    last = c;
  }
  // The loop accepts a single space wherever it stands after a letter, digit or hyphen, so one at
  // the very end has to be caught here.
  return last != ' ';
}

// The problem carries its own copies of the label and the text, so callers may pass temporaries
// such as a freshly formatted label.
Problem check_colour_value(std::string_view label, std::string_view text) {
  if (is_colour_value(text)) return std::nullopt;
  return field_problem(std::string(label), design_problem::NotAColour{std::string(text)});
}

Problem check_media_value(std::string_view label, std::string_view text) {
  if (is_media_ref(text)) return std::nullopt;
  return field_problem(std::string(label), design_problem::NotMedia{std::string(text)});
}

Problem check_font_value(std::string_view label, std::string_view text) {
  if (is_font_name(text)) return std::nullopt;
  return field_problem(std::string(label), design_problem::NotAFont{std::string(text)});
}

Problem check_bool_field(const json::Value& obj, std::string_view label, std::string_view key) {
  const json::Value* v = member(obj, key);
  // Only JSON true and false count. The number 1 and the text "true" are both problems.
  if (v == nullptr || v->is_boolean()) return std::nullopt;
  return field_problem(fmt::format("{}.{}", label, key), Fixed::MustBeBool);
}

Problem check_number_field(const json::Value& obj, std::string_view label, std::string_view key, double min,
                           double max) {
  const json::Value* v = member(obj, key);
  if (v == nullptr) return std::nullopt;
  // A value of another type skips this block and gets the same range problem as a number out of
  // bounds, so "400" in quotes and 400.5 read alike for a limit of 400. Both ends of the range are
  // allowed.
  if (v->is_number()) {
    const double x = v->get<double>();
    if (std::isfinite(x) && x >= min && x <= max) return std::nullopt;
  }
  return field_problem(fmt::format("{}.{}", label, key), design_problem::NumberRange{min, max});
}

Problem check_colour_field(const json::Value& obj, std::string_view label, std::string_view key) {
  const json::Value* v = member(obj, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return must_be_text(label, key);
  return check_colour_value(fmt::format("{}.{}", label, key), v->get_ref<const std::string&>());
}

// Returns the member as it stands, even when it is null or not an object, so the caller has to
// test its type. The pointer refers into config.
const json::Value* layer_anim_lookup(const json::Value& config) {
  if (!config.is_object()) return nullptr;
  const auto it = config.find("anim");
  return it == config.end() ? nullptr : &*it;
}

Problem validate_layer_config(const json::Value& config) {
  // Has to come first, since the lookups that follow expect an object.
  if (!config.is_object()) return field_problem("config", Fixed::MustBeObject);
  const json::Value* type = member(config, "type");
  if (type == nullptr) return field_problem("config.type", Fixed::SayLayerType);
  if (!type->is_string()) return must_be_text("config", "type");
  const auto& t = type->get_ref<const std::string&>();
  Problem p;
  if (t == "image") {
    p = image_layer(config);
  } else if (t == "video") {
    p = video_layer(config);
  } else if (t == "text") {
    p = text_layer(config);
  } else if (t == "shape") {
    p = shape_layer(config);
  } else if (t == "frame" || t == "webcam") {
    // A webcam layer has no settings of its own and takes the frame rules.
    p = frame_layer(config);
  } else if (t == "brand") {
    p = brand_layer(config);
  } else if (t == "fx") {
    p = fx_layer(config);
  } else if (t == "music") {
    p = music_layer(config);
  } else if (t == "sound") {
    p = sound_layer(config);
  } else {
    // Returns at once, so the animation and CSS of a layer of unknown type are not looked at.
    return field_problem("config.type", design_problem::NotOneOf{t, kLayerTypes});
  }
  // A problem in the type's own members takes precedence over one in "anim" or "css".
  if (p) return p;
  return anim_and_css(config);
}

Problem validate_design_style(const json::Value& style) {
  if (!style.is_object()) return field_problem("config.style", Fixed::MustBeObject);
  constexpr std::string_view L = "config.style";
  // A wrong type, a wrong length and a wrong character all give this one problem. An absent or
  // null variant is fine.
  if (const json::Value* v = member(style, "variant"); v != nullptr && !valid_variant(*v))
    return field_problem("config.style.variant", Fixed::StyleVariant);
  if (auto p = optional_font(style, L, "font")) return p;
  // Checked in this order, so with both "text" and "muted" wrong, "text" is the one reported.
  for (std::string_view key : {"text", "accent", "background", "track", "muted"}) {
    if (auto p = check_colour_field(style, L, key)) return p;
  }
  if (auto p = check_number_field(style, L, "radius", 0, 64)) return p;
  if (auto p = check_number_field(style, L, "font_size", 8, 120)) return p;
  if (auto p = check_bool_field(style, L, "uppercase")) return p;
  // As the last check, its result is the function's result, whether empty or not. A check added
  // after this line would never run.
  return check_choice_field(style, L, "brand", json::enum_form<BrandMark>().wire);
}

}  // namespace corvalith::core
