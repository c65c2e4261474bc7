// The vertex stage of a pass over the whole target: four vertices as a strip,
// each carrying its corner's picture coordinates.
layout(location = 0) out vec2 uv;
void main() {
  uv = vec2(float(gl_VertexIndex & 1), float(gl_VertexIndex >> 1));
  gl_Position = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.0, 1.0);
}
