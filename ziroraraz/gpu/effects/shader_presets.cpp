/*
 * Holds the WGSL sources of the ready-made effects and of the starter text, and finds an effect's
 * source by its id. Each source defines effect(uv) and relies on pic, time, size and params being
 * supplied when it is compiled. The views handed out point at constants, so they stay valid for
 * the whole run.
 */
#include "ziroraraz/gpu/effects/shader_presets.hpp"

#include <array>

namespace corvalith::ziroraraz {

namespace {

// params().x is each effect's strength, params().y its second control, both 0 to 1.
constexpr std::string_view kCrt = R"(fn effect(uv: vec2<f32>) -> vec4<f32> {
  let p = params();
  let c = pic(uv);
  let k = 0.004 * p.x;
  let red = pic(uv + vec2<f32>(k, 0.0)).r;
  let blue = pic(uv - vec2<f32>(k, 0.0)).b;
  let rows = mix(0.25 * size().y, 0.5 * size().y, p.y);
  let line = 0.5 + 0.5 * sin(uv.y * rows * 6.28318);
  let d = uv - 0.5;
  let shade = mix(1.0, 0.7 + 0.3 * line, p.x) * (1.0 - dot(d, d) * 1.4 * p.x);
  return vec4<f32>(vec3<f32>(red, c.g, blue) * shade, c.a);
}
)";

// The block grows from 4 to 64 pixels. The max keeps at least one cell each way: a 16 pixel
// picture with a 64 pixel block would have 0.25 cells, and the centre would land at 0.5 / 0.25 =
// 2, outside the picture.
constexpr std::string_view kPixelate = R"(fn effect(uv: vec2<f32>) -> vec4<f32> {
  let p = params();
  let c = pic(uv);
  let block = mix(4.0, 64.0, p.y);
  let cells = max(size() / block, vec2<f32>(1.0));
  let centre = (floor(uv * cells) + 0.5) / cells;
  return mix(c, pic(centre), p.x);
}
)";

constexpr std::string_view kVignette = R"(fn effect(uv: vec2<f32>) -> vec4<f32> {
  let p = params();
  let c = pic(uv);
  let inner = mix(0.15, 0.55, p.y);
  let v = 1.0 - smoothstep(inner, inner + 0.45, distance(uv, vec2<f32>(0.5, 0.5)));
  return vec4<f32>(c.rgb * mix(1.0, v, p.x), c.a);
}
)";

// The split is zero at the centre and grows outwards. With both controls at 1 it reaches 0.5 *
// 0.06 = 0.03 of the width at the side edges.
constexpr std::string_view kChromatic = R"(fn effect(uv: vec2<f32>) -> vec4<f32> {
  let p = params();
  let c = pic(uv);
  let o = (uv - 0.5) * p.x * mix(0.01, 0.06, p.y);
  return vec4<f32>(pic(uv + o).r, c.g, pic(uv - o).b, c.a);
}
)";

// Each of 24 bands is shifted or left alone anew at every tick, by at most 0.04 of the width, and
// fract wraps the row round. The remainder by 251 keeps the sine's argument small, as large floats
// lose the fraction the noise is made from.
constexpr std::string_view kGlitch = R"(fn noise(x: f32) -> f32 {
  return fract(sin((x % 251.0) * 127.1) * 43758.547);
}

fn effect(uv: vec2<f32>) -> vec4<f32> {
  let p = params();
  let tick = floor(time() * mix(2.0, 20.0, p.y));
  let band = floor(uv.y * 24.0);
  let on = select(0.0, 1.0, noise(band + 13.0 * tick) >= 1.0 - 0.5 * p.x);
  let shift = (noise(3.1 * band + tick) - 0.5) * 0.08 * on;
  let x = fract(uv.x + shift);
  let s = 0.006 * on;
  let mid = pic(vec2<f32>(x, uv.y));
  return vec4<f32>(pic(vec2<f32>(fract(x + s), uv.y)).r, mid.g, pic(vec2<f32>(fract(x - s), uv.y)).b, mid.a);
}
)";

// The clamp repeats the edge pixel where a row is pushed past the side, instead of wrapping it as
// the glitch does.
constexpr std::string_view kWave = R"(fn effect(uv: vec2<f32>) -> vec4<f32> {
  let p = params();
  let dx = sin(uv.y * mix(6.0, 40.0, p.y) + 3.0 * time()) * 0.03 * p.x;
  return pic(vec2<f32>(clamp(uv.x + dx, 0.0, 1.0), uv.y));
}
)";

// Grain follows params().y alone, so it stays when the strength is 0. Time is wrapped at a full
// turn before the flicker's sine; this makes no jump because 23 is a whole number, and a
// fractional factor would make one.
constexpr std::string_view kOldFilm = R"(fn grain(uv: vec2<f32>, t: f32) -> f32 {
  let tt = t % 251.0;
  return fract(sin(dot(997.0 * uv + vec2<f32>(tt, 1.7 * tt), vec2<f32>(12.9898, 78.233))) * 43758.547);
}

fn effect(uv: vec2<f32>) -> vec4<f32> {
  let p = params();
  let c = pic(uv);
  let y = dot(c.rgb, vec3<f32>(0.299, 0.587, 0.114));
  let sepia = vec3<f32>(1.07 * y, 0.88 * y, 0.68 * y);
  let ft = time() % 6.2831853;
  let flicker = 1.0 - 0.06 * p.x * sin(23.0 * ft);
  let noise = (grain(uv, floor(24.0 * time())) - 0.5) * 0.25 * p.y;
  return vec4<f32>(mix(c.rgb, sepia, p.x) * flicker + noise, c.a);
}
)";

constexpr std::string_view kNightVision = R"(fn effect(uv: vec2<f32>) -> vec4<f32> {
  let p = params();
  let c = pic(uv);
  let y = dot(c.rgb, vec3<f32>(0.299, 0.587, 0.114));
  let lit = clamp(y * mix(1.2, 2.5, p.y), 0.0, 1.0);
  let green = vec3<f32>(0.25 * lit, lit, 0.3 * lit);
  let ring = 1.0 - smoothstep(0.3, 0.75, length(uv - 0.5));
  return vec4<f32>(mix(c.rgb, green * ring, p.x), c.a);
}
)";

// The ids are the lookup keys and must differ, as the first match wins. The count is part of the
// type, so a ninth entry needs it raised.
constexpr std::array<ShaderPreset, 8> kPresets = {{
    {"crt", "CRT screen", kCrt},
    {"pixelate", "Pixelate", kPixelate},
    {"vignette", "Vignette", kVignette},
    {"chromatic", "Colour split", kChromatic},
    {"glitch", "Glitch", kGlitch},
    {"wave", "Wave", kWave},
    {"old_film", "Old film", kOldFilm},
    {"night_vision", "Night vision", kNightVision},
}};

constexpr std::string_view kNewEffect =
    R"(// Each point of the picture: pic(uv) reads it; time(), size() and params() help.
fn effect(uv: vec2<f32>) -> vec4<f32> {
  let c = pic(uv);
  let grey = dot(c.rgb, vec3<f32>(0.299, 0.587, 0.114));
  return vec4<f32>(mix(c.rgb, vec3<f32>(grey), params().x), c.a);
}
)";

}  // namespace

std::span<const ShaderPreset> shader_effect_presets() { return kPresets; }

std::optional<std::string_view> find_shader_preset(std::string_view id) {
  for (const ShaderPreset& p : kPresets) {
    if (p.id == id) return p.text;
  }
  return std::nullopt;
}

std::string_view new_shader_effect_text() { return kNewEffect; }

}  // namespace corvalith::ziroraraz
