/*
 * Works out an effect's numbers without touching the graphics card: output sizes, insets past the
 * item's box, and the entry point and uniform of each pass. effect_output_size is the shared base,
 * used by the inset walk and by the scroll values, so both agree with the size the chain
 * allocates. effect_pass turns an effect's settings into shader values, calling the contrast,
 * gamma, matrix and table helpers where a kind needs them. The functions keep no state, so the
 * same input gives the same values.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "ziroraraz/gpu/effects/effect_chain.hpp"

namespace corvalith::ziroraraz {

namespace {

// The largest side a crop or scroll may ask for. Shadows are not held to it.
constexpr std::int64_t kMax = 16384;

// Turns a setting around 0 into a positive factor around 1: 1 gives 2, -1 gives 0.5, and 0 changes
// nothing.
float contrast_prime(float c) { return c < 0 ? 1.0F / (1.0F - c) : 1.0F + c; }
// The reverse direction of contrast: 1 gives 0.5 and -1 gives 2, with 0 again neutral.
float gamma_prime(float g) { return g < 0 ? 1.0F - g : 1.0F / (1.0F + g); }

// Row-major product. With colours as row vectors, `a` takes effect before `b`.
std::array<float, 16> mul(const std::array<float, 16>& a, const std::array<float, 16>& b) {
  std::array<float, 16> out{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[static_cast<std::size_t>(i * 4 + k)] * b[static_cast<std::size_t>(k * 4 + j)];
      out[static_cast<std::size_t>(i * 4 + j)] = s;
    }
  return out;
}

}  // namespace

// The sRGB curve, with its straight part near black; 0.5 becomes about 0.214. It is meant for
// colour channels, so callers pass alpha on unconverted.
float srgb_to_linear(float c) {
  return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}

// One pad serves all four sides, so it takes the larger of the two offsets plus the blur, rounded
// up. The default shadow gives 12 + 24 = 36.
std::uint32_t shadow_pad(const effects::Shadow& s) {
  const float v = std::ceil(std::max(std::fabs(s.x), std::fabs(s.y)) + s.blur);
  // Must come before the cast: clamp lets NaN through, and converting NaN to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  return static_cast<std::uint32_t>(std::clamp(v, 0.0F, 1000.0F));
}

// Size after one effect. Crop and Scroll results are held to 1..16384, a shadow grows the picture
// by its pad on both sides, and other kinds keep the size.
std::array<std::int64_t, 2> effect_output_size(const Effect& effect, std::uint32_t w,
                                               std::uint32_t h) {
  auto fit = [](std::int64_t v) { return std::clamp<std::int64_t>(v, 1, kMax); };
  if (const auto* crop = std::get_if<effects::Crop>(&effect)) {
    // With a given size, `right` and `bottom` play no part.
    if (crop->size) return {fit((*crop->size)[0]), fit((*crop->size)[1])};
    // Signed 64-bit arithmetic lets a crop wider than the picture go negative and be raised to 1;
    // unsigned it would wrap to a huge width.
    return {fit(std::int64_t{w} - crop->left - crop->right),
            fit(std::int64_t{h} - crop->top - crop->bottom)};
  }
  if (const auto* scroll = std::get_if<effects::Scroll>(&effect)) {
    return {fit(scroll->width.value_or(w)), fit(scroll->height.value_or(h))};
  }
  if (const auto* shadow = std::get_if<effects::Shadow>(&effect)) {
    const std::int64_t pad = shadow_pad(*shadow);
    // Left unclamped on purpose of the contract in the header: the caller compares it with the
    // limit and refuses it.
    return {std::int64_t{w} + 2 * pad, std::int64_t{h} + 2 * pad};
  }
  return {w, h};
}

// Follows the picture through the chain and keeps count of how far it reaches past the item's own
// box on each side. The running size has to be tracked as well, because a crop's right and bottom
// cuts depend on it.
Inset effect_chain_inset(std::span<const Effect> effects, std::uint32_t width,
                         std::uint32_t height) {
  std::int64_t l = 0, t = 0, r = 0, b = 0;
  std::int64_t w = width, h = height;
  for (const Effect& e : effects) {
    const auto out = effect_output_size(e, static_cast<std::uint32_t>(std::clamp<std::int64_t>(w, 0, UINT32_MAX)),
                                        static_cast<std::uint32_t>(std::clamp<std::int64_t>(h, 0, UINT32_MAX)));
    // A shadow that isn't `outside` still enlarges the running size below, but adds no inset.
    if (const auto* s = std::get_if<effects::Shadow>(&e); s && s->outside) {
      const std::int64_t pad = shadow_pad(*s);
      l += pad, t += pad, r += pad, b += pad;
    } else if (const auto* c = std::get_if<effects::Crop>(&e)) {
      // A crop eats into the inset first, and what it takes beyond that comes from the picture
      // itself, so the inset stops at 0. A negative edge doesn't add any.
      l = std::max<std::int64_t>(l - std::max(c->left, 0), 0);
      t = std::max<std::int64_t>(t - std::max(c->top, 0), 0);
      // The right cut is derived from the output width, which also covers a crop with a given
      // size: 120 wide, 4 off the left and 100 kept means 16 off the right.
      r = std::max<std::int64_t>(r - std::max<std::int64_t>(w - out[0] - c->left, 0), 0);
      b = std::max<std::int64_t>(b - std::max<std::int64_t>(h - c->top - out[1], 0), 0);
    } else if (const auto* sc = std::get_if<effects::Scroll>(&e); sc && (sc->width || sc->height)) {
      // A scroll with a width or height of its own defines a new box, so earlier insets no longer
      // apply.
      l = t = r = b = 0;
    }
    w = out[0];
    h = out[1];
  }
  auto fit = [](std::int64_t v) -> std::uint32_t {
    // A sum that doesn't fit in 32 bits gives 0, not a wrapped value.
    return v < 0 || v > UINT32_MAX ? 0 : static_cast<std::uint32_t>(v);
  };
  return {fit(l), fit(t), fit(r), fit(b)};
}

bool linear_kind(const Effect& e) {
  const auto k = effect_kind(e);
  // Adjust to Scroll, and Sharpen. The numbers are positions in the Effect variant, so reordering
  // or inserting kinds there changes what this matches.
  return (k >= 6 && k <= 14) || k == 18;
}

// Chooses the shader's way of applying the table: 0 for a one-dimensional or absent one, 4 when
// the domain leaves out part of 0..1, 3 for a partial amount, and 1 or 2 at full amount. The
// domain is tested first, so it wins over amount and alpha. A domain wider than 0..1 doesn't count
// as 4.
int lut_technique(const effects::ApplyLut& a) {
  if (!a.lut || a.lut->one_dimensional) return 0;
  for (int i = 0; i < 3; ++i) {
    if (a.lut->domain_min[static_cast<std::size_t>(i)] > 0 || a.lut->domain_max[static_cast<std::size_t>(i)] < 1) return 4;
  }
  if (a.amount < 1) return 3;
  return a.passthrough_alpha ? 1 : 2;
}

// Combines contrast, brightness, saturation, hue with opacity, and the multiply and add colours
// into one matrix. Offsets sit in the last row, where a row vector's fourth component of 1 picks
// them up.
std::array<float, 16> color_correction_matrix(const effects::ColorCorrection& cc) {
  const float k = contrast_prime(cc.contrast);
  const std::array<float, 16> C{k, 0, 0, 0, 0, k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1};
  const float bb = cc.brightness;
  const std::array<float, 16> B{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, bb, bb, bb, 1};
  const float s = cc.saturation + 1;
  // The weights sum to 1, so greys stay put. At saturation -1, `s` is 0 and all three channels
  // receive the same weighted sum, which is grey.
  const float kr = (1 - s) * 0.299F, kg = (1 - s) * 0.587F, kb = (1 - s) * 0.114F;
  const std::array<float, 16> S{s + kr, kr, kr, 0, kg, s + kg, kg, 0, kb, kb, s + kb, 0, 0, 0, 0, 1};
  // Half the angle in radians, for a rotation about the grey axis; 0.57735 is one over the square
  // root of 3. A shift of 120 degrees gives v = w = 0.5, so red moves to blue, green to red and
  // blue to green.
  const float half = cc.hue_shift / 57.2957764F * 0.5F;
  const float v = 0.57735F * std::sin(half);
  const float w = std::cos(half);
  const float diag = 0.5F - 2 * v * v;
  const float p = v * v + w * v;
  const float n = v * v - w * v;
  // Opacity sits in the last diagonal entry. As K is multiplied in afterwards, the added colour is
  // scaled by opacity too.
  const std::array<float, 16> H{2 * diag, 2 * n, 2 * p, 0, 2 * p, 2 * diag, 2 * n, 0,
                                2 * n, 2 * p, 2 * diag, 0, 0, 0, 0, cc.opacity};
  // Byte 0 is red. The top byte of `multiply` and `add` is not read.
  auto ch = [](std::uint32_t colour, int byte) {
    return srgb_to_linear(static_cast<float>((colour >> (8 * byte)) & 0xFF) / 255.0F);
  };
  const std::array<float, 16> K{ch(cc.multiply, 0), 0, 0, 0, 0, ch(cc.multiply, 1), 0, 0, 0, 0,
                                ch(cc.multiply, 2), 0, ch(cc.add, 0), ch(cc.add, 1), ch(cc.add, 2), 1};
  // Row vector times C·B·S·H·K; the shader's m × colour wants the product's rows as
  // its columns, which is the row-major product read column by column.
  return mul(mul(mul(mul(C, B), S), H), K);
}

// Fields a kind doesn't set stay zero, and the meaning of `p`, `q` and `r` changes with the entry
// point. Freeze and VideoDelay match no branch and leave the entry empty, so the caller must skip
// them.
EffectPass effect_pass(const Effect& effect, bool linear, Size2 input, std::optional<Size2> second) {
  EffectPass pass;
  auto& u = pass.uniform;
  // Converts the colour to the light the pass works in; alpha is a coverage and stays as it is.
  auto colour = [&](const effects::Rgba& c) {
    for (int i = 0; i < 3; ++i) {
      u.color[i] = linear ? srgb_to_linear(c[static_cast<std::size_t>(i)]) : c[static_cast<std::size_t>(i)];
    }
    u.color[3] = c[3];
  };
  using namespace effects;
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, RoundedCorners>) {
          pass.entry = "fs_rounded";
          u.p[0] = e.radius;
        } else if constexpr (std::is_same_v<T, Border>) {
          pass.entry = "fs_border";
          u.p[0] = e.width;
          u.p[1] = e.radius;
          colour(e.color);
        } else if constexpr (std::is_same_v<T, Shadow>) {
          pass.entry = e.blur >= 16 ? "fs_shadow_over" : "fs_shadow";
          colour(e.color);
          // From 16 on, the blur has already been done by shadow_at_small_size, so this value
          // stays 0.
          if (e.blur < 16) u.p[0] = e.blur;
          u.p[1] = e.x;
          u.p[2] = e.y;
        } else if constexpr (std::is_same_v<T, Shape>) {
          pass.entry = "fs_shape";
          u.p[0] = static_cast<float>(e.shape);
          u.p[1] = e.feather;
          u.p[2] = e.stretch ? 1 : 0;
        } else if constexpr (std::is_same_v<T, BlurArea>) {
          pass.entry = (!e.pixelate && e.strength >= 16) ? "fs_blur_over" : "fs_blur_area";
          u.p[0] = e.pixelate ? 1 : 0;
          u.p[1] = e.strength;
          u.p[2] = e.area_x, u.p[3] = e.area_y, u.p[4] = e.area_w, u.p[5] = e.area_h;
        } else if constexpr (std::is_same_v<T, Look>) {
          pass.entry = "fs_look";
          u.p[0] = static_cast<float>(e.look);
          u.p[1] = e.strength;
          // Look can run in either light, so its shader is told which one.
          u.p[2] = linear ? 1 : 0;
        } else if constexpr (std::is_same_v<T, Adjust>) {
          pass.entry = "fs_adjust";
          // Percent to -1..1, cut at both ends: 250 gives 1.
          auto pct = [](float v) { return std::clamp(v, -100.0F, 100.0F) / 100.0F; };
          u.p[0] = std::clamp(e.exposure, -3.0F, 3.0F);
          u.p[1] = pct(e.contrast), u.p[2] = pct(e.highlights), u.p[3] = pct(e.shadows);
          u.p[4] = pct(e.saturation), u.p[5] = pct(e.vibrance);
          u.q[0] = pct(e.temperature), u.q[1] = pct(e.tint);
        } else if constexpr (std::is_same_v<T, ChromaKey>) {
          pass.entry = "fs_chroma_key";
          const float R = e.key[0] / 255.0F, G = e.key[1] / 255.0F, B = e.key[2] / 255.0F;
          // The key's two colour-difference values. In each row the weights cancel out, so any
          // grey lands on 0.501961, while pure green gives about 0.163 and 0.103.
          u.q[0] = -0.100644F * R - 0.338572F * G + 0.439216F * B + 0.501961F;
          u.q[1] = 0.439216F * R - 0.398942F * G - 0.040274F * B + 0.501961F;
          // The size of one input pixel in picture coordinates.
          u.q[2] = 1.0F / static_cast<float>(input.width);
          u.q[3] = 1.0F / static_cast<float>(input.height);
          u.r[0] = e.similarity / 1000, u.r[1] = e.smoothness / 1000, u.r[2] = e.spill / 1000;
          u.r[3] = e.opacity;
          u.p[0] = contrast_prime(e.contrast), u.p[1] = e.brightness, u.p[2] = gamma_prime(e.gamma);
        } else if constexpr (std::is_same_v<T, ColorCorrection>) {
          pass.entry = "fs_color_correction";
          u.p[0] = gamma_prime(e.gamma);
          const auto m = color_correction_matrix(e);
          for (int i = 0; i < 16; ++i) u.m[i] = m[static_cast<std::size_t>(i)];
        } else if constexpr (std::is_same_v<T, ColorKey>) {
          pass.entry = "fs_color_key";
          u.q[0] = e.key[0] / 255.0F, u.q[1] = e.key[1] / 255.0F, u.q[2] = e.key[2] / 255.0F, u.q[3] = 1;
          u.r[0] = e.similarity / 1000, u.r[1] = e.smoothness / 1000, u.r[2] = e.opacity;
          u.p[0] = contrast_prime(e.contrast), u.p[1] = e.brightness, u.p[2] = gamma_prime(e.gamma);
        } else if constexpr (std::is_same_v<T, LumaKey>) {
          pass.entry = "fs_luma_key";
          u.r[0] = e.max, u.r[1] = e.min, u.r[2] = e.max_smooth, u.r[3] = e.min_smooth;
        } else if constexpr (std::is_same_v<T, Crop>) {
          pass.entry = "fs_crop";
          // Only the corner is needed here; the width and height kept come from the output size.
          u.p[0] = static_cast<float>(e.left);
          u.p[1] = static_cast<float>(e.top);
        } else if constexpr (std::is_same_v<T, MaskBlend>) {
          pass.entry = "fs_mask";
          u.p[0] = e.mode;
          for (int i = 0; i < 4; ++i) u.color[i] = e.tint[static_cast<std::size_t>(i)];
          const float w = std::max<float>(input.width, 1), h = std::max<float>(input.height, 1);
          const Size2 ps = second.value_or(Size2{1, 1});
          const float pw = std::max<float>(ps.width, 1), ph = std::max<float>(ps.height, 1);
          // Stretching is scale 1 and offset 0, so the mask covers the picture edge to edge.
          if (e.stretch || input.width == 0 || input.height == 0) {
            u.q[0] = 1, u.q[1] = 1;
          } else {
            // Scales the mask to fit wholly inside the picture, centred. A 50x50 mask on a 100x50
            // picture gives k = 1, a horizontal scale of 100 / 50 = 2 and an offset of -0.5, which
            // puts the mask in the middle half.
            const float k = pw / ph > w / h ? w / pw : h / ph;
            const float fw = pw * k, fh = ph * k;
            u.q[0] = w / fw, u.q[1] = h / fh, u.q[2] = (fw - w) / (2 * fw), u.q[3] = (fh - h) / (2 * fh);
          }
        } else if constexpr (std::is_same_v<T, ApplyLut>) {
          pass.entry = "fs_lut";
          u.p[0] = static_cast<float>(lut_technique(e));
          u.p[1] = e.amount;
          if (e.lut) {
            const float n = static_cast<float>(e.lut->size);
            for (int i = 0; i < 3; ++i) {
              const auto ii = static_cast<std::size_t>(i);
              const float lo = e.lut->domain_min[ii], hi = e.lut->domain_max[ii];
              if (e.lut->format == LutFormat::Rgba16Float) {
                // Maps the domain's ends to the centres of the first and last entries, so
                // filtering never reaches past them. For two entries over 0..1 the scale is 0.5
                // and the offset 0.25: 0 reads at 0.25 and 1 at 0.75.
                u.q[i] = (n - 1) / n / (hi - lo);
                u.r[i] = 0.5F / n - lo * u.q[i];
              } else {
                // The same mapping without the domain, whose limits still go to the shader in `m`.
                u.q[i] = 1 - 1 / n;
                u.r[i] = 0.5F / n;
              }
              u.m[i] = lo;
              u.m[4 + i] = hi;
            }
          }
        } else if constexpr (std::is_same_v<T, Scroll>) {
          pass.entry = "fs_scroll";
          u.p[0] = e.loop ? 1 : 0;
          const auto out = effect_output_size(effect, input.width, input.height);
          // Output over input, so a box twice as wide as the picture spans two picture widths.
          u.q[0] = static_cast<float>(out[0]) / static_cast<float>(input.width);
          u.q[1] = static_cast<float>(out[1]) / static_cast<float>(input.height);
          // Kept in double until the end, so a long-running clock doesn't lose fractions of a
          // pixel. At 10 pixels a second, 500 ms on a 16-wide picture is 5 / 16 = 0.3125.
          const double t = static_cast<double>(e.clock_ms) / 1000.0;
          double ox = t * e.speed_x / input.width, oy = t * e.speed_y / input.height;
          auto wrap = [&](double o) {
            // Whole pictures are dropped when looping, keeping the sign: 2.25 becomes 0.25 and
            // -1.5 becomes -0.5. Without looping, a forward scroll stops after one full picture.
            if (e.loop) return std::fabs(o) > 1 ? o - std::trunc(o) : o;
            return std::min(o, 1.0);
          };
          u.q[2] = static_cast<float>(wrap(ox));
          u.q[3] = static_cast<float>(wrap(oy));
        } else if constexpr (std::is_same_v<T, ShaderEffect>) {
          pass.entry = "fx_fs";
          // Taking the remainder before the conversion keeps the float's milliseconds accurate, at
          // the cost of the shader's time returning to 0 once an hour.
          u.p[0] = static_cast<float>(e.clock_ms % 3'600'000) / 1000.0F;
          for (int i = 0; i < 4; ++i) u.q[i] = e.params[static_cast<std::size_t>(i)];
        } else if constexpr (std::is_same_v<T, Sharpen>) {
          pass.entry = "fs_sharpen";
          u.p[0] = e.sharpness;
        } else if constexpr (std::is_same_v<T, RemoveBackground>) {
          pass.entry = "fs_cutout";
          u.p[0] = e.blur ? 1 : 0;
          u.p[1] = e.soft_edge;
          u.p[2] = e.blur_radius;
        }
      },
      effect);
  return pass;
}

}  // namespace corvalith::ziroraraz
