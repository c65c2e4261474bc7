// The file-picture module: a media file's NV12 planes turned into RGB on the card.
#version 450

layout(set = 0, binding = 0) uniform Yuv {
  vec4 r;
  vec4 g;
  vec4 b;
} m;
layout(set = 0, binding = 1) uniform texture2D luma;
layout(set = 0, binding = 2) uniform texture2D chroma;
layout(set = 0, binding = 3) uniform sampler pick;

#if defined(ENTRY_vs_full)
void main() {
  int i = gl_VertexIndex;
  gl_Position = vec4(float(i >> 1) * 4.0 - 1.0, float(i & 1) * 4.0 - 1.0, 0.0, 1.0);
}
#elif defined(ENTRY_fs_rgb)
layout(location = 0) out vec4 out_color;
void main() {
  float y = texelFetch(sampler2D(luma, pick), ivec2(gl_FragCoord.xy), 0).r;
  vec2 size = vec2(textureSize(sampler2D(luma, pick), 0));
  // Each chroma sample sits on the left pixel of its pair, between the two rows.
  vec2 c = textureLod(sampler2D(chroma, pick), vec2(gl_FragCoord.x + 0.5, gl_FragCoord.y) / size, 0.0).rg;
  vec3 yuv = vec3(y, c.x, c.y);
  vec3 rgb = vec3(dot(m.r.xyz, yuv) + m.r.w, dot(m.g.xyz, yuv) + m.g.w, dot(m.b.xyz, yuv) + m.b.w);
  out_color = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
#endif
