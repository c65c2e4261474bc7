// The "transition" module: two scenes' pictures mixed over the whole target.
#version 450

layout(set = 0, binding = 0) uniform T {
  float t;
  float softness;
  float invert;
  float _pad;
  vec2 a_dir;
  vec2 b_dir;
  vec4 color;
} u;
layout(set = 0, binding = 1) uniform texture2D tex_a;
layout(set = 0, binding = 2) uniform texture2D tex_b;
layout(set = 0, binding = 3) uniform texture2D tex_l;
layout(set = 0, binding = 4) uniform sampler pick;

#if defined(ENTRY_vs)
#include "full_target_quad.glsl"
#else
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
vec4 a_at(vec2 p) { return textureLod(sampler2D(tex_a, pick), p, 0.0); }
vec4 b_at(vec2 p) { return textureLod(sampler2D(tex_b, pick), p, 0.0); }
bool outside(vec2 p) { return p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0; }

#if defined(ENTRY_fs_fade)
void main() { out_color = mix(a_at(uv), b_at(uv), u.t); }
#elif defined(ENTRY_fs_fade_to_color)
void main() { out_color = mix(a_at(uv), u.color, u.t); }
#elif defined(ENTRY_fs_slide)
void main() {
  vec2 a_uv = uv + u.a_dir;
  vec2 b_uv = uv - u.b_dir;
  out_color = outside(a_uv) ? b_at(b_uv) : a_at(a_uv);
}
#elif defined(ENTRY_fs_swipe)
void main() {
  vec2 s_uv = uv + u.a_dir;
  out_color = outside(s_uv) ? b_at(uv) : a_at(s_uv);
}
#elif defined(ENTRY_fs_luma)
void main() {
  float l = textureLod(sampler2D(tex_l, pick), uv, 0.0).r;
  if (u.invert > 0.5) l = 1.0 - l;
  float time = u.t * (1.0 + u.softness);
  vec4 a = a_at(uv);
  vec4 b = b_at(uv);
  if (l <= time - u.softness) {
    out_color = b;
  } else if (l >= time) {
    out_color = a;
  } else {
    out_color = mix(a, b, (time - l) / u.softness);
  }
}
#endif
#endif
