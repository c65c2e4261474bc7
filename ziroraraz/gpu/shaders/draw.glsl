// The "draw" module: one picture placed as a quad on a target with a scale filter,
// and the NV12 conversion of a composed canvas. Compiled once per entry point.
#version 450

#if defined(ENTRY_cs_nv12)
#extension GL_EXT_samplerless_texture_functions : require
layout(set = 0, binding = 0) uniform Conv {
  vec4 y;
  vec4 u;
  vec4 v;
  float width_i;
  float _pad;
  vec2 uv_size;
} conv;
layout(set = 0, binding = 1) uniform texture2D canvas;
// The Y plane, then the UV plane, both with rows of the width rounded up to 4 bytes.
layout(set = 0, binding = 2, std430) writeonly buffer Planes { uint words[]; } planes;
#else
layout(set = 0, binding = 0) uniform Item {
  vec2 canvas;
  float straight;
  float opacity;
  vec2 base_dimension;
  vec2 base_dimension_i;
} item;
layout(set = 0, binding = 1) uniform texture2D image;
layout(set = 0, binding = 2) uniform sampler pick;
#endif

#if defined(ENTRY_vs)
layout(location = 0) in vec2 at;
layout(location = 1) in vec2 uv_in;
layout(location = 0) out vec2 uv;
void main() {
  gl_Position = vec4(at.x / item.canvas.x * 2.0 - 1.0, 1.0 - at.y / item.canvas.y * 2.0, 0.0, 1.0);
  uv = uv_in;
}
#elif defined(ENTRY_cs_nv12)
// One invocation a 4 x 2 block: eight Y values and the block's two chroma pairs,
// written straight into the read-back buffer. Each pair weighs the canvas columns
// left of, at and right of its left pixel by 1/4, 1/2, 1/4 over both rows, with the
// first column standing in for the one left of it (chroma sited left). Rows of
// invocations suit a CPU driver best.
layout(local_size_x = 128, local_size_y = 1) in;
ivec2 size;
vec3 at(int x, int y) { return texelFetch(canvas, ivec2(clamp(x, 0, size.x - 1), y), 0).rgb; }
float luma(vec3 c) { return dot(conv.y.xyz, c) + conv.y.w; }
vec2 chroma(vec3 c) { return vec2(dot(conv.u.xyz, c) + conv.u.w, dot(conv.v.xyz, c) + conv.v.w); }
void main() {
  size = ivec2(conv.uv_size * 2.0);
  int pitch = (size.x + 3) / 4;
  ivec2 g = ivec2(gl_GlobalInvocationID.xy);
  if (g.x >= pitch || g.y >= size.y / 2) return;
  int x0 = g.x * 4;
  int y0 = g.y * 2;
  vec3 a0 = at(x0 - 1, y0), a1 = at(x0, y0), a2 = at(x0 + 1, y0), a3 = at(x0 + 2, y0), a4 = at(x0 + 3, y0);
  vec3 b0 = at(x0 - 1, y0 + 1), b1 = at(x0, y0 + 1), b2 = at(x0 + 1, y0 + 1), b3 = at(x0 + 2, y0 + 1),
       b4 = at(x0 + 3, y0 + 1);
  planes.words[y0 * pitch + g.x] = packUnorm4x8(vec4(luma(a1), luma(a2), luma(a3), luma(a4)));
  planes.words[(y0 + 1) * pitch + g.x] = packUnorm4x8(vec4(luma(b1), luma(b2), luma(b3), luma(b4)));
  vec3 left = ((a0 + b0) * 0.25 + (a1 + b1) * 0.5 + (a2 + b2) * 0.25) * 0.5;
  vec3 right = ((a2 + b2) * 0.25 + (a3 + b3) * 0.5 + (a4 + b4) * 0.25) * 0.5;
  planes.words[(size.y + g.y) * pitch + g.x] = packUnorm4x8(vec4(chroma(left), chroma(right)));
}
#else
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

vec4 sample_at(vec2 p) { return textureLod(sampler2D(image, pick), p, 0.0); }
vec4 load_at(ivec2 p) { return texelFetch(sampler2D(image, pick), p, 0); }

#if defined(ENTRY_fs_default)
void main() {
  vec4 c = sample_at(uv);
  if (item.straight > 0.5) c = vec4(c.rgb * c.a, c.a);
  out_color = c * item.opacity;
}
#elif defined(ENTRY_fs_bicubic)
vec4 weights(float x) {
  return vec4(((-0.75 * x + 1.5) * x - 0.75) * x, (1.25 * x - 2.25) * x * x + 1.0,
              ((-1.25 * x + 1.5) * x + 0.75) * x, (0.75 * x - 0.75) * x * x);
}
void main() {
  vec2 size = item.base_dimension;
  vec2 inv = item.base_dimension_i;
  vec2 pos = uv * size;
  vec2 pos1 = floor(pos - 0.5) + 0.5;
  vec2 f = pos - pos1;
  vec4 row = weights(f.x);
  vec4 col = weights(f.y);
  vec2 uv1 = pos1 * inv;
  vec2 uv0 = uv1 - inv;
  vec2 uv2 = uv1 + inv;
  vec2 uv3 = uv2 + inv;
  float usum = row.y + row.z;
  float umid = uv1.x + row.z * inv.x / usum;
  float vsum = col.y + col.z;
  float vmid = uv1.y + col.z * inv.y / vsum;
  ivec2 tl = ivec2(max(uv0 * size, vec2(0.5)));
  ivec2 br = ivec2(min(uv3 * size, size - 0.5));
  vec4 top = load_at(tl) * row.x + sample_at(vec2(umid, uv0.y)) * usum + load_at(ivec2(br.x, tl.y)) * row.w;
  vec4 middle = sample_at(vec2(uv0.x, vmid)) * row.x + sample_at(vec2(umid, vmid)) * usum +
                sample_at(vec2(uv3.x, vmid)) * row.w;
  vec4 bottom = load_at(ivec2(tl.x, br.y)) * row.x + sample_at(vec2(umid, uv3.y)) * usum + load_at(br) * row.w;
  out_color = (top * col.x + middle * vsum + bottom * col.w) * item.opacity;
}
#elif defined(ENTRY_fs_lanczos)
float lanczos(float x) {
  const float PI = 3.141592654;
  return 3.0 * sin(PI * x) * sin(PI * x / 3.0) / (PI * PI * x * x);
}
void taps(float f, out float t[6]) {
  t[0] = lanczos(f - 2.0);
  t[1] = lanczos(f - 1.0);
  t[2] = f == 0.0 ? 1.0 : min(1.0, lanczos(f));
  t[3] = lanczos(f + 1.0);
  t[4] = lanczos(f + 2.0);
  t[5] = lanczos(f + 3.0);
  float sum = t[0] + t[1] + t[2] + t[3] + t[4] + t[5];
  for (int i = 0; i < 6; ++i) t[i] /= sum;
}
void main() {
  vec2 size = item.base_dimension;
  vec2 inv = item.base_dimension_i;
  vec2 pos = uv * size;
  vec2 pos2 = floor(pos - 0.5) + 0.5;
  vec2 f = pos2 - pos;
  float r[6];
  float c[6];
  taps(f.x, r);
  taps(f.y, c);
  vec2 uv2 = pos2 * inv;
  vec2 uv1 = uv2 - inv;
  vec2 uv0 = uv1 - inv;
  vec2 uv3 = uv2 + inv;
  vec2 uv4 = uv3 + inv;
  vec2 uv5 = uv4 + inv;
  float usum = r[2] + r[3];
  float umid = uv2.x + r[3] * inv.x / usum;
  float vsum = c[2] + c[3];
  float vmid = uv2.y + c[3] * inv.y / vsum;
  ivec2 c0 = ivec2(max(uv0 * size, vec2(0.5)));
  ivec2 c1 = ivec2(max(uv1 * size, vec2(0.5)));
  ivec2 c4 = ivec2(min(uv4 * size, size - 0.5));
  ivec2 c5 = ivec2(min(uv5 * size, size - 0.5));
  vec4 rows[4];
  int ys[4] = int[4](c0.y, c1.y, c4.y, c5.y);
  float vs[4] = float[4](uv0.y, uv1.y, uv4.y, uv5.y);
  for (int k = 0; k < 4; ++k) {
    rows[k] = load_at(ivec2(c0.x, ys[k])) * r[0] + load_at(ivec2(c1.x, ys[k])) * r[1] +
              sample_at(vec2(umid, vs[k])) * usum + load_at(ivec2(c4.x, ys[k])) * r[4] +
              load_at(ivec2(c5.x, ys[k])) * r[5];
  }
  vec4 middle = sample_at(vec2(uv0.x, vmid)) * r[0] + sample_at(vec2(uv1.x, vmid)) * r[1] +
                sample_at(vec2(umid, vmid)) * usum + sample_at(vec2(uv4.x, vmid)) * r[4] +
                sample_at(vec2(uv5.x, vmid)) * r[5];
  out_color = (rows[0] * c[0] + rows[1] * c[1] + middle * vsum + rows[2] * c[4] + rows[3] * c[5]) *
              item.opacity;
}
#elif defined(ENTRY_fs_area)
void main() {
  vec2 size = item.base_dimension;
  vec2 inv = item.base_dimension_i;
  vec2 delta = vec2(dFdx(uv.x), dFdy(uv.y));
  vec2 uvmin = uv - delta * 0.5;
  vec2 uvmax = uvmin + delta;
  ivec2 begin = ivec2(floor(uvmin * size));
  ivec2 end = ivec2(ceil(uvmax * size));
  vec2 target_size = 1.0 / delta;
  vec2 target_pos = uv * target_size;
  vec2 tmin = target_pos - 0.5;
  vec2 tmax = target_pos + 0.5;
  vec2 scale = inv * target_size;
  vec4 total = vec4(0.0);
  int y = begin.y;
  do {
    float hy = min(float(y + 1) * scale.y, tmax.y) - max(float(y) * scale.y, tmin.y);
    int x = begin.x;
    do {
      float wx = min(float(x + 1) * scale.x, tmax.x) - max(float(x) * scale.x, tmin.x);
      total += wx * hy * load_at(ivec2(x, y));
      ++x;
    } while (x < end.x);
    ++y;
  } while (y < end.y);
  out_color = total * item.opacity;
}
#elif defined(ENTRY_fs_area_upscale)
void main() {
  vec2 size = item.base_dimension;
  vec2 inv = item.base_dimension_i;
  vec2 delta = vec2(dFdx(uv.x), dFdy(uv.y));
  vec2 uvmin = uv - delta * 0.5;
  vec2 uvmax = uvmin + delta;
  vec2 first = floor(uvmin * size);
  vec2 last = ceil(uvmax * size) - 1.0;
  vec2 p;
  for (int i = 0; i < 2; ++i) {
    if (first[i] < last[i]) {
      float b = last[i] * inv[i];
      p[i] = (uv[i] - b) / delta[i] * inv[i] + b;
    } else {
      p[i] = (first[i] + 0.5) * inv[i];
    }
  }
  out_color = sample_at(p) * item.opacity;
}
#elif defined(ENTRY_fs_lowres)
void main() {
  vec2 s = vec2(dFdx(uv.x), dFdy(uv.y));
  vec2 s1 = s * 0.0625, s3 = s * 0.1875, s5 = s * 0.3125, s7 = s * 0.4375;
  vec4 sum = sample_at(uv + vec2(s1.x, -s3.y)) + sample_at(uv + vec2(-s1.x, s3.y)) +
             sample_at(uv + vec2(s5.x, s1.y)) + sample_at(uv + vec2(-s3.x, -s5.y)) +
             sample_at(uv + vec2(-s5.x, s5.y)) + sample_at(uv + vec2(-s7.x, -s1.y)) +
             sample_at(uv + vec2(s3.x, s7.y)) + sample_at(uv + vec2(s7.x, -s7.y));
  out_color = sum * 0.125 * item.opacity;
}
#endif
#endif
