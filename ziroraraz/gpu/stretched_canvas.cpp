/*
 * Draws a composed picture as one quad over a canvas of another size and starts the NV12 readback
 * of the result. Sizes are checked before the encoder and the canvas are taken, so a refused size
 * leaves nothing to undo. The ratio of new to old size picks the shader variant, and the canvas
 * moves into the returned readback.
 */
#include "ziroraraz/gpu/stretched_canvas.hpp"

#include <cmath>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

std::uint8_t scale_filter_variant(ScaleFilter filter, float sx, float sy) {
  constexpr float kScaledBy = 0.0001F;
  const bool scaled = std::fabs(sx - 1) > kScaledBy || std::fabs(sy - 1) > kScaledBy;
  if (!scaled) return 0;
  // One side under half is enough: 1920x1080 to 640x360 is 0.33 each way and gives 5 for the three
  // filters, while 1280x720 is 0.67 and gives 1, 2 or 3.
  const bool small = sx < 0.5F || sy < 0.5F;
  switch (filter) {
    case ScaleFilter::Bicubic: return small ? 5 : 1;
    case ScaleFilter::Lanczos: return small ? 5 : 2;
    case ScaleFilter::Area: return small ? 5 : (sx >= 1 && sy >= 1 ? 4 : 3);
    default: return 0;
  }
}

std::expected<PendingReadback, EngineError> stretch_canvas_picture(Compositor& c, const CanvasPicture& picture,
                                                                   ScaleFilter filter, std::uint32_t width,
                                                                   std::uint32_t height) {
  // NV12 halves both sides, so an odd side is refused like an oversized one.
  if (width % 2 != 0 || height % 2 != 0) return std::unexpected(engine_errors::PictureSize{width, height});
  if (auto e = check_side(c, width, height)) return std::unexpected(*e);
  const Target& from = *picture.target;
  if (from.width == 0 || from.height == 0) return std::unexpected(engine_errors::PictureSize{from.width, from.height});
  FrameScope scope;
  Encoder enc(c.device);
  auto out = take_canvas_target(c, width, height);
  enc.hold(picture.target);
  const auto fw = static_cast<float>(width);
  const auto fh = static_cast<float>(height);
  QuadDraw q;
  // Read and written as sRGB, so the filter weighs linear light.
  q.view = from.view(true);
  q.width = from.width;
  q.height = from.height;
  q.corners = {{{0, 0}, {fw, 0}, {0, fh}, {fw, fh}}};
  q.filter = scale_filter_variant(filter, fw / static_cast<float>(from.width), fh / static_cast<float>(from.height));
  q.point_sampler = filter == ScaleFilter::Point;
  q.srgb_target = true;
  draw_quads(c, enc, *out->canvas, {q}, TargetStart::Clear);
  return start_nv12_readback(c, std::move(enc), std::move(out));
}

}  // namespace corvalith::ziroraraz
