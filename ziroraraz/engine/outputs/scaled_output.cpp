/*
 * Picks, from the canvases a frame has already rendered, the one an output draws from, and
 * stretches its picture to the output's own size. The match joins the scaling's base size to the
 * other canvas fields. Having nothing to stretch is a successful empty result, kept apart from an
 * error of the stretch itself.
 */
#include "ziroraraz/engine/outputs/scaled_output.hpp"

#include "ziroraraz/gpu/stretched_canvas.hpp"

namespace corvalith::ziroraraz {
namespace {

// Leaves out width and height, because the second spec carries the output's own size: a 1280 x 720
// output of a 1920 x 1080 canvas would never match.
bool same_canvas(const CanvasSpec& a, const CanvasSpec& b) {
  return a.extra_tracks == b.extra_tracks && a.names == b.names && a.extra_qualities == b.extra_qualities &&
         a.scene == b.scene && a.main_track == b.main_track && a.crop == b.crop && a.audience == b.audience;
}

// 0 disabled, 1 point, 2 bilinear, 3 bicubic, 4 Lanczos, 5 area; others sample plainly.
ScaleFilter filter_of(std::uint8_t filter) {
  return filter <= static_cast<std::uint8_t>(ScaleFilter::Area) ? static_cast<ScaleFilter>(filter) : ScaleFilter::None;
}

}  // namespace

const RenderTarget* canvas_target_of(const std::vector<RenderTarget>& targets, const CanvasSpec& output,
                                     const OutputScaling& scaling) {
  for (const auto& t : targets) {
    if (t.spec.width == scaling.base_width && t.spec.height == scaling.base_height && same_canvas(t.spec, output)) {
      // Points into `targets`, so it holds only while that vector is unchanged.
      return &t;
    }
  }
  return nullptr;
}

std::expected<std::optional<PendingReadback>, EngineError> render_scaled_output(
    Compositor& compositor, const std::vector<RenderTarget>& targets, const CanvasSpec& output,
    const OutputScaling& scaling) {
  if (scaling.filter == kNoScaling) return std::nullopt;
  const auto* target = canvas_target_of(targets, output, scaling);
  if (target == nullptr || !target->picture) return std::nullopt;
  auto pending = stretch_canvas_picture(compositor, *target->picture, filter_of(scaling.filter), output.width,
                                        output.height);
  if (!pending) return std::unexpected(pending.error());
  return std::optional<PendingReadback>(std::move(*pending));
}

}  // namespace corvalith::ziroraraz
