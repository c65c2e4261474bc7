// The "preview" module: the canvas placed in a Studio view with its overlay; every
// shape travels in its vertices (position, uv, colour, picture code).
#version 450

layout(set = 0, binding = 0) uniform texture2D canvas;
layout(set = 0, binding = 1) uniform sampler pick;

#if defined(ENTRY_vs)
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv_in;
layout(location = 2) in vec4 color_in;
layout(location = 3) in float picture_in;
layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 color;
layout(location = 2) out float picture;
void main() {
  gl_Position = vec4(pos, 0.0, 1.0);
  uv = uv_in;
  color = color_in;
  picture = picture_in;
}
#elif defined(ENTRY_fs)
layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 color;
layout(location = 2) in float picture;
layout(location = 0) out vec4 out_color;
void main() {
  // Taken before any branch, so every pixel of a quad computes it.
  vec2 d = vec2(abs(dFdx(uv.x)), abs(dFdy(uv.y)));
  if (picture > 1.5) {
    if (uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0) {
      out_color = vec4(0.0);
      return;
    }
    if (picture > 2.5) {
      float across = (gl_FragCoord.x + gl_FragCoord.y) / (max(picture - 3.0, 2.0) * 1.41421356);
      if (fract(across) >= 0.5) {
        out_color = vec4(0.0);
        return;
      }
    }
    out_color = color;
  } else if (picture > 0.5) {
    vec2 span = d * vec2(textureSize(sampler2D(canvas, pick), 0));
    if (span.x <= 1.0 && span.y <= 1.0) {
      out_color = vec4(textureLod(sampler2D(canvas, pick), uv, 0.0).rgb, 1.0);
      return;
    }
    ivec2 n = min(ivec2(ceil(span)) + 1, ivec2(8));
    vec2 step = d / vec2(n);
    vec2 first = uv - d * 0.5 + step * 0.5;
    vec3 sum = vec3(0.0);
    for (int y = 0; y < n.y; ++y) {
      for (int x = 0; x < n.x; ++x) {
        sum += textureLod(sampler2D(canvas, pick), first + step * vec2(x, y), 0.0).rgb;
      }
    }
    out_color = vec4(sum / float(n.x * n.y), 1.0);
  } else {
    out_color = color;
  }
}
#endif
