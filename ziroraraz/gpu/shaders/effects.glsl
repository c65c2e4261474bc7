// The "effects" module: every picture filter as one full pass from an input picture
// (premultiplied) into an output picture (premultiplied).
#version 450

#include "effect_inputs.glsl"

#if defined(ENTRY_vs)
#include "full_target_quad.glsl"
#else
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

vec4 sample_image(vec2 p) { return textureLod(sampler2D(image, pick), p, 0.0); }
vec4 sample_second(vec2 p) { return textureLod(sampler2D(second, pick), p, 0.0); }
vec2 point() { return uv * f.out_size - vec2(f.pad); }
vec4 at(vec2 px) {
  vec2 t = px / f.size;
  bool inside = t.x >= 0.0 && t.x <= 1.0 && t.y >= 0.0 && t.y <= 1.0;
  return inside ? sample_image(t) : vec4(0.0);
}
vec4 straight(vec4 c) { return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0, 0.0, 0.0, c.a); }
vec4 premul(vec4 c) { return vec4(c.rgb * c.a, c.a); }
float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
vec3 encode(vec3 u) {
  return mix(1.055 * pow(max(u, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055, 12.92 * u,
             vec3(lessThanEqual(u, vec3(0.0031308))));
}
vec3 decode(vec3 u) {
  return mix(pow((max(u, vec3(0.0)) + 0.055) / 1.055, vec3(2.4)), u / 12.92,
             vec3(lessThanEqual(u, vec3(0.04045))));
}
vec2 spiral(int n, int count, float radius, out float t) {
  t = (float(n) + 0.5) / float(count);
  float angle = float(n) * 2.39996323;
  return vec2(cos(angle), sin(angle)) * sqrt(t) * radius;
}
float rbox(vec2 px, vec2 h, float rho) {
  vec2 d = abs(px - h) - (h - vec2(rho));
  return length(max(d, vec2(0.0))) + min(max(d.x, d.y), 0.0) - rho;
}

#if defined(ENTRY_fs_rounded)
void main() {
  vec2 h = f.size * 0.5;
  vec2 px = point();
  out_color = at(px) * clamp(0.5 - rbox(px, h, min(f.p0, min(h.x, h.y))), 0.0, 1.0);
}
#elif defined(ENTRY_fs_border)
void main() {
  vec2 h = f.size * 0.5;
  vec2 px = point();
  vec4 s = straight(at(px));
  float d = rbox(px, h, min(f.p1, min(h.x, h.y)));
  float shape = clamp(0.5 - d, 0.0, 1.0);
  float band = shape * clamp(d + f.p0 + 0.5, 0.0, 1.0);
  float k = band * f.color.a;
  out_color = premul(vec4(mix(s.rgb, f.color.rgb, k), mix(s.a, 1.0, k) * shape));
}
#elif defined(ENTRY_fs_shadow)
void main() {
  vec2 px = point();
  vec4 c = at(px);
  vec2 o = px - vec2(f.p1, f.p2);
  float acc = 0.0, total = 0.0;
  for (int n = 0; n < 48; ++n) {
    float t;
    vec2 off = spiral(n, 48, f.p0, t);
    float w = 1.0 - t * 0.5;
    acc += at(o + off).a * w;
    total += w;
  }
  float sa = acc / total * f.color.a;
  float behind = sa * (1.0 - c.a);
  out_color = vec4(c.rgb + f.color.rgb * behind, c.a + behind);
}
#elif defined(ENTRY_fs_shadow_half)
void main() {
  vec2 g = uv * vec2(f.p0, f.p1) - vec2(f.p2);
  float a = at(g + vec2(-0.5, -0.5)).a + at(g + vec2(0.5, -0.5)).a + at(g + vec2(-0.5, 0.5)).a +
            at(g + vec2(0.5, 0.5)).a;
  out_color = vec4(0.0, 0.0, 0.0, a * 0.25);
}
#elif defined(ENTRY_fs_shadow_blur)
void main() {
  vec2 px = point();
  float acc = 0.0, total = 0.0;
  for (int n = 0; n < 48; ++n) {
    float t;
    vec2 off = spiral(n, 48, f.p0, t);
    float w = 1.0 - t * 0.5;
    acc += at(px + off).a * w;
    total += w;
  }
  out_color = vec4(0.0, 0.0, 0.0, acc / total);
}
#elif defined(ENTRY_fs_shadow_over)
void main() {
  vec4 c = at(point());
  vec2 s = (uv * f.out_size - vec2(f.p1, f.p2)) / f.out_size;
  bool inside = s.x >= 0.0 && s.x <= 1.0 && s.y >= 0.0 && s.y <= 1.0;
  float sa = inside ? sample_second(clamp(s, 0.0, 1.0)).a * f.color.a : 0.0;
  float behind = sa * (1.0 - c.a);
  out_color = vec4(c.rgb + f.color.rgb * behind, c.a + behind);
}
#elif defined(ENTRY_fs_shape)
float hex(vec2 p) {
  p = abs(p);
  vec2 k = vec2(-0.866025404, 0.5);
  p -= 2.0 * min(dot(k, p), 0.0) * k;
  p -= vec2(clamp(p.x, -0.577350269, 0.577350269), 1.0);
  return length(p) * sign(p.y);
}
float star(vec2 p) {
  vec2 k1 = vec2(0.809016994375, -0.587785252292);
  vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= 1.0;
  vec2 ba = 0.45 * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float t = clamp(dot(p, ba) / dot(ba, ba), 0.0, 1.0);
  return length(p - ba * t) * sign(p.y * ba.x - p.x * ba.y);
}
float heart(vec2 p) {
  p.x = abs(p.x);
  if (p.y + p.x > 1.0) return length(p - vec2(0.25, 0.75)) - 0.353553391;
  vec2 b = p - vec2(0.0, 1.0);
  vec2 m = p - 0.5 * max(p.x + p.y, 0.0);
  return sqrt(min(dot(b, b), dot(m, m))) * sign(p.x - p.y);
}
void main() {
  vec2 h = f.size * 0.5;
  vec2 px = point();
  vec2 rho = f.p2 > 0.5 ? h : vec2(min(h.x, h.y));
  vec2 n = (px - h) / rho;
  float s = min(rho.x, rho.y);
  float d;
  if (f.p0 < 0.5) {
    d = length(n) - 1.0;
  } else if (f.p0 < 1.5) {
    d = hex(n * 1.1547) / 1.1547;
  } else if (f.p0 < 2.5) {
    d = (abs(n.x) + abs(n.y) - 1.0) * 0.707106781;
  } else if (f.p0 < 3.5) {
    d = star(vec2(n.x, -n.y) * 1.1);
  } else {
    d = heart(vec2(n.x * 0.6, (1.0 - n.y) * 0.55)) / 0.58;
  }
  out_color = at(px) * clamp(0.5 - d * s / max(f.p1, 1.0), 0.0, 1.0);
}
#elif defined(ENTRY_fs_blur_area) || defined(ENTRY_fs_blur_over)
bool in_area(vec2 px) {
  vec2 lo = vec2(f.p2, f.p3) * 0.01 * f.size;
  vec2 hi = lo + vec2(f.p4, f.p5) * 0.01 * f.size;
  return px.x >= lo.x && px.y >= lo.y && px.x <= hi.x && px.y <= hi.y;
}
void main() {
  vec2 px = point();
  vec4 c = at(px);
  if (!in_area(px)) {
    out_color = c;
    return;
  }
#if defined(ENTRY_fs_blur_area)
  if (f.p0 > 0.5) {
    float block = max(f.p1, 1.0);
    out_color = at((floor(px / block) + 0.5) * block);
    return;
  }
  vec4 sum = vec4(0.0);
  for (int n = 0; n < 64; ++n) {
    float t;
    vec2 off = spiral(n, 64, f.p1, t);
    sum += at(clamp(px + off, vec2(0.0), f.size - 1.0));
  }
  out_color = sum / 64.0;
#else
  vec2 half_texel = 0.5 / vec2(textureSize(sampler2D(second, pick), 0));
  out_color = sample_second(clamp(px / f.size, half_texel, 1.0 - half_texel));
#endif
}
#elif defined(ENTRY_fs_half)
void main() {
  vec2 half_texel = 0.5 / f.size;
  out_color = sample_image(clamp(uv, half_texel, 1.0 - half_texel));
}
#elif defined(ENTRY_fs_look)
void main() {
  vec4 s = straight(at(point()));
  vec3 x = s.rgb;
  if (f.p2 > 0.5) x = encode(clamp(x, 0.0, 1.0));
  float l = luma(x);
  vec3 g;
  if (f.p0 < 0.5) {
    g = x * vec3(1.08, 1.0, 0.86);
  } else if (f.p0 < 1.5) {
    g = x * vec3(0.88, 1.0, 1.1);
  } else if (f.p0 < 2.5) {
    g = mix(vec3(l), x, 1.15) + (l - 0.5) * vec3(0.16, 0.02, -0.16);
  } else if (f.p0 < 3.5) {
    g = vec3(l);
  } else if (f.p0 < 4.5) {
    g = vec3(dot(x, vec3(0.393, 0.769, 0.189)), dot(x, vec3(0.349, 0.686, 0.168)),
             dot(x, vec3(0.272, 0.534, 0.131))) * 0.82 + 0.08;
  } else if (f.p0 < 5.5) {
    g = mix(vec3(l), (x - 0.5) * 1.2 + 0.5, 1.3);
  } else {
    g = mix(vec3(l), x, 0.8) * 0.85 + 0.1;
  }
  vec3 o = mix(x, clamp(g, 0.0, 1.0), f.p1 * 0.01);
  if (f.p2 > 0.5) o = decode(o);
  out_color = premul(vec4(o, s.a));
}
#elif defined(ENTRY_fs_cutout)
void main() {
  vec2 px = point();
  vec4 c = at(px);
  float e = max(f.p1, 0.01);
  float k = smoothstep(0.5 - e, 0.5 + e, sample_second(px / f.size).r);
  if (f.p0 < 0.5) {
    out_color = c * k;
    return;
  }
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int n = 0; n < 48; ++n) {
    float t;
    vec2 q = clamp(px + spiral(n, 48, f.p2, t), vec2(0.0), f.size - 1.0);
    float w = 1.0 - smoothstep(0.5 - e, 0.5 + e, sample_second(q / f.size).r);
    sum += at(q) * w;
    weights += w;
  }
  vec4 back = weights > 0.001 ? sum / weights : c;
  out_color = mix(back, c, k);
}
#elif defined(ENTRY_fs_adjust)
void main() {
  vec4 k = sample_image(uv);
  if (k.a <= 0.0) {
    out_color = vec4(0.0);
    return;
  }
  vec3 rgb = max(k.rgb / k.a, vec3(0.0));
  vec3 gains = vec3(1.0 + 0.3 * f.q.x, 1.0 - 0.25 * f.q.y, 1.0 - 0.3 * f.q.x);
  rgb = rgb * gains / max(luma(gains), 0.001);
  rgb *= exp2(f.p0);
  vec3 v = pow(rgb, vec3(1.0 / 2.2));
  float l0 = luma(v);
  float l = clamp(l0, 0.0, 1.0);
  float dark = 1.0 - smoothstep(0.0, 0.6, l);
  float bright = smoothstep(0.4, 1.0, l);
  l = l + f.p3 * 0.35 * dark * (1.0 - l) + f.p2 * 0.35 * bright * (f.p2 > 0.0 ? 1.0 - l : l);
  float curve = l * l * (3.0 - 2.0 * l);
  l = f.p1 > 0.0 ? mix(l, curve, f.p1) : mix(0.5, l, 1.0 + 0.75 * f.p1);
  l = clamp(l, 0.0, 1.0);
  float ratio = min(l / max(l0, 0.0001), min(1.0 + 10.0 * l0, 4.0));
  v = v * ratio + max(l - l0 * ratio, 0.0);
  float grey = luma(v);
  float vivid = clamp(max(v.r, max(v.g, v.b)) - min(v.r, min(v.g, v.b)), 0.0, 1.0);
  float amount = 1.0 + f.p4 + f.p5 * (1.0 - vivid);
  v = mix(vec3(grey), v, max(amount, 0.0));
  rgb = pow(clamp(v, 0.0, 1.0), vec3(2.2));
  out_color = vec4(rgb * k.a, k.a);
}
#elif defined(ENTRY_fs_chroma_key)
float chroma_dist(vec3 x) {
  vec3 e = encode(x);
  vec2 cbcr = vec2(dot(e, vec3(-0.100644, -0.338572, 0.439216)) + 0.501961,
                   dot(e, vec3(0.439216, -0.398942, -0.040274)) + 0.501961);
  return distance(f.q.xy, cbcr);
}
void main() {
  vec4 k = straight(sample_image(uv));
  vec2 ps = f.q.zw;
  vec2 o1 = vec2(ps.x, ps.y * 0.5);
  vec2 o2 = vec2(ps.x * 0.5, -ps.y);
  float d = (2.0 * (chroma_dist(sample_image(uv - o1).rgb) + chroma_dist(sample_image(uv + o1).rgb) +
                    chroma_dist(sample_image(uv - o2).rgb) + chroma_dist(sample_image(uv + o2).rgb)) +
             chroma_dist(k.rgb)) / 9.0;
  float base = d - f.r.x;
  float full = pow(clamp(base / max(f.r.y, 0.0001), 0.0, 1.0), 1.5);
  float spill = pow(clamp(base / max(f.r.z, 0.0001), 0.0, 1.0), 1.5);
  float a = k.a * f.r.w * full;
  vec3 rgb = mix(vec3(luma(k.rgb)), k.rgb, spill);
  rgb = pow(max(rgb, vec3(0.0)), vec3(f.p2)) * f.p0 + f.p1;
  out_color = vec4(rgb * a, a);
}
#elif defined(ENTRY_fs_color_correction)
void main() {
  vec4 c = straight(sample_image(uv));
  c.rgb = pow(max(c.rgb, vec3(0.0)), vec3(f.p0));
  c = f.m * c;
  out_color = premul(c);
}
#elif defined(ENTRY_fs_color_key)
void main() {
  vec4 k = straight(sample_image(uv));
  float a = k.a * f.r.z;
  float dist = distance(f.q.rgb, encode(k.rgb));
  a *= clamp(max(dist - f.r.x, 0.0) / max(f.r.y, 0.0001), 0.0, 1.0);
  vec3 rgb = pow(max(k.rgb, vec3(0.0)), vec3(f.p2)) * f.p0 + f.p1;
  out_color = vec4(rgb * a, a);
}
#elif defined(ENTRY_fs_luma_key)
void main() {
  vec4 k = straight(sample_image(uv));
  float l = luma(k.rgb);
  float lo = f.r.w > 0.0 ? smoothstep(f.r.y, f.r.y + f.r.w, l) : (l >= f.r.y ? 1.0 : 0.0);
  float hi = f.r.z > 0.0 ? 1.0 - smoothstep(f.r.x - f.r.z, f.r.x, l) : (l <= f.r.x ? 1.0 : 0.0);
  float a = k.a * lo * hi;
  out_color = vec4(k.rgb * a, a);
}
#elif defined(ENTRY_fs_sharpen)
void main() {
  vec2 d = 1.0 / f.size;
  vec4 a = sample_image(uv + vec2(-d.x, -d.y));
  vec4 b = sample_image(uv + vec2(0.0, -d.y));
  vec4 c = sample_image(uv + vec2(d.x, -d.y));
  vec4 dd = sample_image(uv + vec2(-d.x, 0.0));
  vec4 e = sample_image(uv);
  vec4 ff = sample_image(uv + vec2(d.x, 0.0));
  vec4 g = sample_image(uv + vec2(-d.x, d.y));
  vec4 h = sample_image(uv + vec2(0.0, d.y));
  vec4 i = sample_image(uv + vec2(d.x, d.y));
  vec4 sum = 8.0 * e - (a + b + c + dd + ff + g + h + i);
  bool edge = (distance(e, ff) > 0.0 && distance(e, dd) > 0.0) ||
              (distance(e, b) > 0.0 && distance(e, h) > 0.0);
  out_color = edge ? clamp(e + sum * f.p0, 0.0, 1.0) : e;
}
#elif defined(ENTRY_fs_crop)
void main() { out_color = at(uv * f.out_size + vec2(f.p0, f.p1)); }
#elif defined(ENTRY_fs_mask)
void main() {
  vec4 k = straight(sample_image(uv)) * f.color;
  vec4 t = sample_second(uv * f.q.xy + f.q.zw);
  int mode = int(round(f.p0));
  vec3 rgb = k.rgb;
  float a = k.a;
  if (mode == 0) {
    a *= t.a;
  } else if (mode == 1) {
    a *= (t.r + t.g + t.b) / 3.0;
  } else if (mode == 2) {
    rgb = clamp(rgb * t.rgb, 0.0, 1.0);
  } else if (mode == 3) {
    rgb = clamp(rgb + t.rgb, 0.0, 1.0);
  } else {
    rgb = clamp(rgb - t.rgb, 0.0, 1.0);
  }
  out_color = vec4(rgb * a, a);
}
#elif defined(ENTRY_fs_lut)
void main() {
  vec4 c = sample_image(uv);
  int k = int(round(f.p0));
  vec3 lo = f.m[0].xyz;
  vec3 hi = f.m[1].xyz;
  if (k == 1) {
    vec3 p = encode(c.rgb) * f.q.xyz + f.r.xyz;
    out_color = vec4(textureLod(sampler3D(cube, pick), p, 0.0).rgb, c.a);
    return;
  }
  vec4 s = straight(c);
  vec3 nl = encode(s.rgb);
  if (k == 0) {
    for (int i = 0; i < 3; ++i) {
      if (lo[i] <= nl[i] && nl[i] <= hi[i]) {
        float u = nl[i] * f.q[i] + f.r[i];
        s[i] = mix(s[i], sample_second(vec2(u, 0.5))[i], f.p1);
      }
    }
    out_color = s;
    return;
  }
  vec3 looked = textureLod(sampler3D(cube, pick), nl * f.q.xyz + f.r.xyz, 0.0).rgb;
  if (k == 2) {
    s.rgb = looked;
  } else if (k == 3) {
    s.rgb = mix(s.rgb, looked, f.p1);
  } else if (all(lessThanEqual(lo, nl)) && all(lessThanEqual(nl, hi))) {
    s.rgb = mix(s.rgb, looked, f.p1);
  }
  out_color = premul(s);
}
#elif defined(ENTRY_fs_scroll)
vec4 texel(ivec2 p, ivec2 n) {
  // GLSL's % is undefined for negative numbers, so wrap through floor.
  if (f.p0 > 0.5) return texelFetch(sampler2D(image, pick), p - n * ivec2(floor(vec2(p) / vec2(n))), 0);
  if (p.x < 0 || p.y < 0 || p.x >= n.x || p.y >= n.y) return vec4(0.0);
  return texelFetch(sampler2D(image, pick), p, 0);
}
void main() {
  ivec2 n = textureSize(sampler2D(image, pick), 0);
  vec2 pos = (uv * f.q.xy + f.q.zw) * vec2(n) - 0.5;
  vec2 base = floor(pos);
  vec2 t = pos - base;
  ivec2 p = ivec2(base);
  out_color = mix(mix(texel(p, n), texel(p + ivec2(1, 0), n), t.x),
                  mix(texel(p + ivec2(0, 1), n), texel(p + ivec2(1, 1), n), t.x), t.y);
}
#endif
#endif
