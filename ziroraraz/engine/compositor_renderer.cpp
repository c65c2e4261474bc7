/*
 * Runs the engine's renderer interface on the compositor. A picture is checked against the
 * device's size limit and uploaded by its type; draw items or a transition then become either a
 * pending canvas, whose read-back is waited for later, or an RGBA image returned directly. The
 * renderer and each pending canvas share ownership of the compositor, so a read-back can outlast
 * the renderer that started it. Errors from the compositor are passed on unchanged.
 */
#include "ziroraraz/engine/engine_renderer.hpp"

#include "base/overload.hpp"
#include "ziroraraz/engine/picture_checks.hpp"

namespace corvalith::ziroraraz {
namespace {

class CompositorCanvas final : public PendingCanvas {
 public:
  CompositorCanvas(std::shared_ptr<Compositor> c, PendingReadback p) : compositor_(std::move(c)), pending_(std::move(p)) {}
  bool finished() const override { return readback_finished(pending_); }
  // Gives the pending read-back away, so call it once, and ask finished() and picture() before it.
  EngineResult<Nv12Frame> wait() override { return map_and_wait_readback(*compositor_, std::move(pending_)); }
  SharedCanvasPicture picture() const override { return canvas_picture(pending_); }

 private:
  // Keeps the compositor alive until the read-back has been waited for or dropped.
  std::shared_ptr<Compositor> compositor_;
  PendingReadback pending_;
};

class CompositorRenderer final : public EngineRenderer {
 public:
  explicit CompositorRenderer(std::shared_ptr<Compositor> c) : compositor_(std::move(c)) {
    // Read once here; later size checks use this stored limit instead of asking the compositor
    // again.
    max_side_ = compositor_status(*compositor_).max_texture_side;
  }

  std::expected<void, EngineError> upload(SourceId source, const SourcePicture& picture) override {
    // Sizes above the device's own limit are refused here with a clear error.
    if (auto ok = check_picture_size(picture_width(picture), picture_height(picture), max_texture_side()); !ok) {
      return ok;
    }
    // One upload path for each picture type. There is no catch-all, so a type added to
    // SourcePicture fails to compile until it gets its own path here.
    return std::visit(base::Overload{
                          [&](const RgbaPicture& p) { return upload_picture(*compositor_, source, p); },
                          [&](const ScreenPicture& p) { return upload_screen_picture(*compositor_, source, p); },
                          [&](const Nv12Picture& p) { return upload_nv12(*compositor_, source, p); },
                      },
                      picture);
  }
  void forget(SourceId source) override { forget_source_picture(*compositor_, source); }
  void recycle(Nv12Frame frame) override { recycle_nv12_frame(*compositor_, std::move(frame)); }
  EngineResult<std::unique_ptr<PendingCanvas>> compose(const std::vector<DrawItem>& items, std::uint32_t width,
                                                       std::uint32_t height) override {
    auto pending = compose_canvas_frame(*compositor_, CanvasRequest{items, width, height});
    // On failure no canvas object is made, so a CompositorCanvas always starts with a read-back
    // that was really begun.
    if (!pending) return std::unexpected(pending.error());
    return std::make_unique<CompositorCanvas>(compositor_, std::move(*pending));
  }
  EngineResult<std::unique_ptr<PendingCanvas>> compose_transition(const TransitionFrame& frame) override {
    auto pending = compose_transition_frame(*compositor_, frame);
    if (!pending) return std::unexpected(pending.error());
    return std::make_unique<CompositorCanvas>(compositor_, std::move(*pending));
  }
  EngineResult<RgbaImage> draw_rgba(const std::vector<DrawItem>& items, std::uint32_t width,
                                    std::uint32_t height) override {
    return run_and_read_back(*compositor_, items, width, height);
  }
  EngineResult<RgbaImage> draw_transition_rgba(const TransitionFrame& frame) override {
    return render_transition_frame(*compositor_, frame);
  }
  // A reported limit of 0 counts as unknown and is replaced by the general picture limit;
  // otherwise the size checks would be made against 0.
  std::uint32_t max_texture_side() const override { return max_side_ == 0 ? kMaxPictureSide : max_side_; }
  std::shared_ptr<Compositor> compositor() const override { return compositor_; }

 private:
  std::shared_ptr<Compositor> compositor_;
  std::uint32_t max_side_ = 0;
};

}  // namespace

std::unique_ptr<PendingCanvas> pending_canvas_of(std::shared_ptr<Compositor> compositor, PendingReadback pending) {
  return std::make_unique<CompositorCanvas>(std::move(compositor), std::move(pending));
}

EngineResult<std::shared_ptr<EngineRenderer>> make_compositor_renderer(const EngineParams& params) {
  auto compositor = create_compositor();
  if (!compositor) return std::unexpected(compositor.error());
  // The renderer is built before the size check because the check needs the limit it reads from
  // the device. If the canvas is refused, this reference is dropped on return.
  auto renderer = std::make_shared<CompositorRenderer>(std::move(*compositor));
  // A canvas larger than the device takes is refused at start, not at the first frame.
  if (auto ok = check_picture_size(params.width, params.height, renderer->max_texture_side()); !ok) {
    return std::unexpected(ok.error());
  }
  return renderer;
}

}  // namespace corvalith::ziroraraz
