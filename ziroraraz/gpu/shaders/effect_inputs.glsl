// What every picture filter reads: its numbers, the picture, the sampler, a
// second picture and a colour cube. The built-in effects and the effects users
// write both start with it (the build hands the text to the effect template).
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
