/*
 * Turns a filter's id and its JSON settings into one Effect. read_effect_settings walks a chain of
 * id tests and returns at the first match, handing the longer filters to the helpers above it.
 * Where a filter has an older and a newer id, one helper serves both and brings the older one's
 * scales to the newer one's. An unknown id gives no effect, and so does a look-up table that
 * cannot be loaded.
 */
#include "ziroraraz/graph/filters/effect_settings.hpp"

#include <cmath>
#include <limits>

#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {
namespace {

// Bounds both the crop sides, which may be negative, and the kept box, which may not.
constexpr std::int64_t kCropLimit = 16384;

// A whole number of a crop side: a JSON integer clamped to ±16384; an unsigned value
// of 2^63 or more, a float, another type or a missing key give 0.
std::int32_t crop_side(const Value& s, std::string_view key) {
  const auto v = setting_integer(s, key);
  if (!v) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(*v, -kCropLimit, kCropLimit));
}

// Red is the lowest byte: 0x0000FF gives {255, 0, 0}. The top byte is dropped.
std::array<std::uint8_t, 3> key_rgb(std::uint32_t c) {
  return {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
          static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

// What differs between the two key filters: their shade of blue, and whether "red" is a choice.
struct KeyColors {
  std::array<std::uint8_t, 3> blue;
  bool knows_red;
};

// An unknown name falls back to green, and so does "red" for a filter that does not offer it. The
// key_color setting counts only when the type is "custom".
std::array<std::uint8_t, 3> key_color(const Value& s, const KeyColors& k) {
  const auto type = setting_text(s, "key_color_type").value_or("green");
  if (type == "blue") return k.blue;
  if (type == "magenta") return {255, 0, 255};
  if (type == "red" && k.knows_red) return {255, 0, 0};
  if (type == "custom") return key_rgb(setting_color(s, "key_color", 0x00FF00));
  return {0, 255, 0};
}

// Newer filters store 0 to 1, older ones a percentage: 50 becomes 0.5. Both end up between 0 and
// 1.
float opacity_of(const Value& s, bool fraction) {
  const float o = fraction ? setting_number(s, "opacity", 1) : setting_number(s, "opacity", 100) / 100.0F;
  return clamp_to(o, 0, 1);
}

effects::ChromaKey chroma_key(std::string_view id, const Value& s) {
  const bool v2 = id == "chroma_key_filter_v2";
  effects::ChromaKey e;
  e.key = key_color(s, {{0, 153, 255}, false});
  e.similarity = clamp_to(setting_number(s, "similarity", 400), 1, 1000);
  e.smoothness = clamp_to(setting_number(s, "smoothness", 80), 1, 1000);
  e.spill = clamp_to(setting_number(s, "spill", 100), 1, 1000);
  e.opacity = opacity_of(s, v2);
  e.contrast = setting_number(s, "contrast", 0);
  e.gamma = setting_number(s, "gamma", 0);
  // The first version's brightness counts half: 0.4 there is 0.2 here.
  e.brightness = setting_number(s, "brightness", 0) * (v2 ? 1.0F : 0.5F);
  return e;
}

effects::ColorKey color_key(std::string_view id, const Value& s) {
  const bool v2 = id == "color_key_filter_v2";
  effects::ColorKey e;
  e.key = key_color(s, {{0, 0, 255}, true});
  e.similarity = clamp_to(setting_number(s, "similarity", 80), 1, 1000);
  e.smoothness = clamp_to(setting_number(s, "smoothness", 50), 1, 1000);
  e.opacity = opacity_of(s, v2);
  e.contrast = setting_number(s, "contrast", 0);
  e.gamma = setting_number(s, "gamma", 0);
  e.brightness = setting_number(s, "brightness", 0) * (v2 ? 1.0F : 0.5F);
  return e;
}

// Meant for values of 0 and up, as a negative one cannot be cast to unsigned: 127.5 gives 128.
std::uint32_t round_half_away(double v) { return static_cast<std::uint32_t>(std::floor(v + 0.5)); }

effects::ColorCorrection color_correction(std::string_view id, const Value& s) {
  effects::ColorCorrection e;
  e.gamma = setting_number(s, "gamma", 0);
  e.saturation = setting_number(s, "saturation", 0);
  e.hue_shift = setting_number(s, "hue_shift", 0);
  if (id == "color_filter_v2") {
    e.contrast = setting_number(s, "contrast", 0);
    e.brightness = setting_number(s, "brightness", 0);
    e.opacity = opacity_of(s, true);
    e.multiply = setting_color(s, "color_multiply", 0xFFFFFF);
    e.add = setting_color(s, "color_add", 0);
    return e;
  }
  // The first version's terms turned into the second's.
  const float c = setting_number(s, "contrast", 0);
  // k is the contrast factor. The floor of 0.01 keeps 1 / k below finite, and a contrast that is
  // not finite leaves the picture unchanged.
  float k = std::isfinite(c) ? std::max(c + 1.0F, 0.01F) : 1.0F;
  // Factors above and below 1 take different forms: contrast 0.5 gives k = 1.5 and stays 0.5,
  // while -0.5 gives k = 0.5 and becomes -1.
  e.contrast = k >= 1 ? k - 1 : 1 - 1 / k;
  // Scaling by k and adding (1 - k) / 2 leaves mid-grey in place: with k = 0.5, 0.5 becomes 0.25 +
  // 0.25.
  e.brightness = setting_number(s, "brightness", 0) + (1 - k) / 2;
  e.opacity = opacity_of(s, false);
  // One newer key is enough for both to be read the newer way, and the old single colour is then
  // ignored.
  if (member(s, "color_multiply") != nullptr || member(s, "color_add") != nullptr) {
    e.multiply = setting_color(s, "color_multiply", 0xFFFFFF);
    e.add = setting_color(s, "color_add", 0);
    return e;
  }
  // The old colour serves twice: its low three bytes multiply, and the same bytes scaled by the
  // top byte are added. 0x80FF0000 multiplies by 0xFF0000 and adds 0x800000. The default has a top
  // byte of 0, so it adds nothing.
  const auto color = setting_color(s, "color", 0x00FFFFFF);
  e.multiply = color & 0x00FFFFFF;
  const double a = static_cast<double>((color >> 24) & 0xFF) / 255.0;
  const auto r = round_half_away(static_cast<double>(color & 0xFF) * a);
  const auto g = round_half_away(static_cast<double>((color >> 8) & 0xFF) * a);
  const auto b = round_half_away(static_cast<double>((color >> 16) & 0xFF) * a);
  e.add = (b << 16) | (g << 8) | r;
  return e;
}

// No limit unless the flag is exactly true. With the flag on but no readable size the limit is
// 100, and a larger number keeps its low 32 bits.
std::optional<std::uint32_t> scroll_limit(const Value& s, std::string_view flag, std::string_view size) {
  if (setting_bool(s, flag) != std::optional<bool>(true)) return std::nullopt;
  const auto v = setting_unsigned(s, size);
  return v ? static_cast<std::uint32_t>(*v & 0xFFFFFFFFULL) : 100U;
}

effects::VideoDelay delay(std::string_view id, const Value& s) {
  effects::VideoDelay e;
  float ms = setting_number(s, "delay_ms", 0);
  if (id == "gpu_delay") {
    ms = clamp_to(ms, 0, 500);
  } else {
    ms = clamp_to(ms, 0, 20000);
    // The async filter always delays sound as well, the corvalith one when asked, and gpu_delay
    // leaves the field at its default.
    e.audio = id == "async_delay_filter" ? true : setting_bool_or(s, "audio", false);
  }
  e.ms = float_to_u32(ms);
  return e;
}

}  // namespace

// Negative and missing sizes become 0, unlike the crop sides, which keep their sign.
std::pair<std::uint32_t, std::uint32_t> read_crop_size(const json::Value& s) {
  auto side = [&](std::string_view key) {
    const auto v = setting_integer(s, key);
    return v ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, kCropLimit)) : 0U;
  };
  return {side("cx"), side("cy")};
}

std::optional<Effect> read_effect_settings(std::string_view id, const json::Value& s, const LutLoader& load_lut) {
  if (id == "corvalith_rounded_corners") return effects::RoundedCorners{setting_number(s, "radius", 40)};
  if (id == "corvalith_border") {
    effects::Border e;
    e.width = setting_number(s, "width", 8);
    e.color = obs_color_floats(setting_color(s, "color", 0xFFFFFFFF));
    e.radius = setting_number(s, "radius", 0);
    return e;
  }
  if (id == "corvalith_shadow") {
    effects::Shadow e;
    // The top byte is alpha: 0xB3 is 179, so the default is black at about 70 percent.
    e.color = obs_color_floats(setting_color(s, "color", 0xB3000000));
    e.blur = setting_number(s, "blur", 24);
    e.x = setting_number(s, "x", 0);
    e.y = setting_number(s, "y", 12);
    e.outside = setting_bool_or(s, "outside", false);
    return e;
  }
  if (id == "corvalith_shape") {
    return effects::Shape{setting_bool_or(s, "stretch", false), float_to_u32(setting_number(s, "shape", 0)),
                         setting_number(s, "feather", 0)};
  }
  if (id == "corvalith_blur_area") {
    effects::BlurArea e;
    // The mode is stored as a number: 0 blurs, 1 pixelates.
    e.pixelate = setting_number(s, "mode", 0) > 0.5F;
    e.strength = setting_number(s, "strength", 24);
    e.area_x = setting_number(s, "area_x", 25);
    e.area_y = setting_number(s, "area_y", 25);
    e.area_w = setting_number(s, "area_w", 50);
    e.area_h = setting_number(s, "area_h", 50);
    return e;
  }
  if (id == "corvalith_look") {
    return effects::Look{float_to_u32(setting_number(s, "look", 0)), setting_number(s, "strength", 100)};
  }
  if (id == "corvalith_adjust") {
    effects::Adjust e;
    e.exposure = setting_number(s, "exposure", 0);
    e.contrast = setting_number(s, "contrast", 0);
    e.highlights = setting_number(s, "highlights", 0);
    e.shadows = setting_number(s, "shadows", 0);
    e.saturation = setting_number(s, "saturation", 0);
    e.vibrance = setting_number(s, "vibrance", 0);
    e.temperature = setting_number(s, "temperature", 0);
    e.tint = setting_number(s, "tint", 0);
    return e;
  }
  if (id == "chroma_key_filter" || id == "chroma_key_filter_v2") return chroma_key(id, s);
  if (id == "color_filter" || id == "color_filter_v2") return color_correction(id, s);
  if (id == "color_key_filter" || id == "color_key_filter_v2") return color_key(id, s);
  if (id == "luma_key_filter" || id == "luma_key_filter_v2") {
    // Four plain floats filled by position, maximum before minimum: a swapped pair would still
    // compile.
    return effects::LumaKey{setting_number(s, "luma_max", 1), setting_number(s, "luma_min", 0),
                           setting_number(s, "luma_max_smooth", 0), setting_number(s, "luma_min_smooth", 0)};
  }
  if (id == "crop_filter") {
    effects::Crop e;
    e.left = crop_side(s, "left");
    e.top = crop_side(s, "top");
    e.right = crop_side(s, "right");
    e.bottom = crop_side(s, "bottom");
    // Only an explicit false selects the kept box; a missing key leaves the crop to the four sides
    // alone.
    if (setting_bool(s, "relative") == std::optional<bool>(false)) {
      const auto [w, h] = read_crop_size(s);
      e.size = std::array<std::uint32_t, 2>{w, h};
    }
    return e;
  }
  if (id == "clut_filter") {
    const auto path = setting_text(s, "image_path");
    // The loader may be an empty function, so it is tested before the call.
    if (!path || !load_lut) return std::nullopt;
    auto table = load_lut(*path);
    if (!table) return std::nullopt;
    effects::ApplyLut e;
    e.amount = clamp_to(setting_number(s, "clut_amount", 1), 0, 1);
    e.passthrough_alpha = setting_bool_or(s, "passthrough_alpha", false);
    e.lut = std::move(table);
    return e;
  }
  if (id == "scroll_filter") {
    effects::Scroll e;
    e.speed_x = setting_number(s, "speed_x", 0);
    e.speed_y = setting_number(s, "speed_y", 0);
    e.width = scroll_limit(s, "limit_cx", "cx");
    e.height = scroll_limit(s, "limit_cy", "cy");
    e.loop = setting_bool_or(s, "loop", true);
    return e;
  }
  if (id == "freeze_filter" || id == "corvalith_freeze") return effects::Freeze{};
  if (id == "gpu_delay" || id == "async_delay_filter" || id == "corvalith_video_delay") return delay(id, s);
  if (id == "sharpness_filter" || id == "sharpness_filter_v2") {
    return effects::Sharpen{clamp_to(setting_number(s, "sharpness", 0.08F), 0, 1)};
  }
  return std::nullopt;
}

}  // namespace corvalith::ziroraraz
