/*
 * Holds GLSL text for running a translated effect: inputs, helpers that read the picture
 * unpremultiplied, and a main that calls it.
 */
#include "ziroraraz/gpu/wgsl/wgsl_translator.hpp"

namespace corvalith::ziroraraz::wgsl {

extern const std::string_view kTemplate = R"(#version 450
#extension GL_EXT_samplerless_texture_functions : require
)"
#include "effect_inputs.glsl.inc"
    R"(layout(location = 0) in vec2 fx_uv;
layout(location = 0) out vec4 fx_out;
int fx_budget;
vec4 fx_pic(vec2 uv) {
  vec4 c = textureLod(sampler2D(image, pick), clamp(uv, 0.0, 1.0), 0.0);
  return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}
vec2 fx_size() { return f.size; }
float fx_time() { return f.p0; }
vec4 fx_params() { return f.q; }
)";

// The budget is set before the effect runs, since guarded loops subtract from it; colour is
// multiplied by alpha again on output.
extern const std::string_view kMain = R"(void main() {
  fx_budget = @BUDGET@;
  vec4 c = clamp(u0effect(fx_uv), 0.0, 1.0);
  fx_out = vec4(c.rgb * c.a, c.a);
}
)";

}  // namespace corvalith::ziroraraz::wgsl
