// Inside the preview: the vertices of one view frame (the canvas and its overlay,
// every shape a quad in view pixels) and the pass that draws them.
#pragma once

#include <vector>

#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/gpu/preview/preview.hpp"

namespace corvalith::ziroraraz {

// Nine floats: position in clip space, uv, colour, picture code (0 the colour, 1 the
// canvas, 2 the colour past the canvas, 3 and up stripes past it).
struct PreviewVertex {
  float x, y, u, v, r, g, b, a, picture;
};
static_assert(sizeof(PreviewVertex) == 36);

// Appends the quad's two triangles (corners 0, 1, 2 and 0, 2, 3).
void push_preview_quad(float view_width, float view_height, std::vector<PreviewVertex>& out,
                       const std::array<std::array<float, 2>, 4>& corners,
                       const std::array<std::array<float, 2>, 4>& uvs, const std::array<float, 4>& color,
                       float picture);

[[nodiscard]] std::vector<PreviewVertex> preview_vertices(std::uint32_t view_width, std::uint32_t view_height,
                                                          std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                          const PreviewOverlay& overlay);

void draw_preview_pass(Compositor& c, Encoder& enc, const std::shared_ptr<vk::TextureView>& target,
                       VkFormat format, std::uint32_t view_width, std::uint32_t view_height,
                       const Target& picture, const PreviewOverlay& overlay);

}  // namespace corvalith::ziroraraz
