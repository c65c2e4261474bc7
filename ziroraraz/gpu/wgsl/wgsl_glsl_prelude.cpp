#include "ziroraraz/gpu/wgsl/wgsl_translator.hpp"

namespace corvalith::ziroraraz::wgsl {

extern const std::string_view kTemplate = R"(#version 450
#extension GL_EXT_samplerless_texture_functions : require
layout(set = 0, binding = 0) uniform F {
  vec2 size;
  vec2 out_size;
  float pad;
  float p0;
  float p1;
  float p2;
  float p3;
  float p4;
  float p5;
  float _pad;
  vec4 color;
  vec4 q;
  vec4 r;
  mat4 m;
} f;
layout(set = 0, binding = 1) uniform texture2D image;
layout(set = 0, binding = 2) uniform sampler pick;
layout(set = 0, binding = 3) uniform texture2D second;
layout(set = 0, binding = 4) uniform texture3D cube;
layout(location = 0) in vec2 fx_uv;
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

extern const std::string_view kMain = R"(void main() {
  fx_budget = @BUDGET@;
  vec4 c = clamp(u0effect(fx_uv), 0.0, 1.0);
  fx_out = vec4(c.rgb * c.a, c.a);
}
)";

}  // namespace corvalith::ziroraraz::wgsl
