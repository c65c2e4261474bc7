#include "ziroraraz/engine/outputs/scaled_output.hpp"

#include "ziroraraz/gpu/stretched_canvas.hpp"

namespace corvalith::ziroraraz {
namespace {

bool same_canvas(const CanvasSpec& a, const CanvasSpec& b) {
  return a.extra_tracks == b.extra_tracks && a.names == b.names && a.extra_qualities == b.extra_qualities &&
         a.scene == b.scene && a.main_track == b.main_track && a.crop == b.crop && a.audience == b.audience;
}

}  // namespace

const RenderTarget* canvas_target_of(const std::vector<RenderTarget>& targets, const OutputPictureSpec& output) {
  for (const auto& t : targets) {
    if (t.spec.scale_filter || t.spec.width != output.canvas.width || t.spec.height != output.canvas.height) continue;
    if (same_canvas(t.spec.canvas, output.canvas)) return &t;
  }
  return nullptr;
}

std::expected<std::optional<PendingReadback>, EngineError> render_scaled_output(
    Compositor& compositor, const std::vector<RenderTarget>& targets, const OutputPictureSpec& output) {
  if (!output.scale_filter) return std::nullopt;
  const auto* target = canvas_target_of(targets, output);
  if (target == nullptr || !target->picture) return std::nullopt;
  auto pending = stretch_canvas_picture(compositor, *target->picture, *output.scale_filter, output.width,
                                        output.height);
  if (!pending) return std::unexpected(pending.error());
  return std::optional<PendingReadback>(std::move(*pending));
}

}  // namespace corvalith::ziroraraz
