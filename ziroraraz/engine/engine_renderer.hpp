// What the engine asks of the graphics card, in one narrow interface: source
// pictures up and away, canvases composed and read back. The engine's own renderer
// runs the compositor; a test hands in one of its own to drive the frame loop
// without a card.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/engine_params.hpp"
#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/draw_item.hpp"
#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/gpu/transition.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

// A composed canvas whose read-back is under way.
class PendingCanvas {
 public:
  virtual ~PendingCanvas() = default;
  [[nodiscard]] virtual bool finished() const = 0;
  // Blocks until the frame is in memory.
  [[nodiscard]] virtual EngineResult<Nv12Frame> wait() = 0;
  // The composed canvas on the card, for pictures made from it; none off the card.
  [[nodiscard]] virtual SharedCanvasPicture picture() const { return nullptr; }
};

// A read-back the compositor started, waited for like a composed canvas.
[[nodiscard]] std::unique_ptr<PendingCanvas> pending_canvas_of(std::shared_ptr<Compositor> compositor,
                                                               PendingReadback pending);

class EngineRenderer {
 public:
  virtual ~EngineRenderer() = default;
  [[nodiscard]] virtual std::expected<void, EngineError> upload(SourceId source, const SourcePicture& picture) = 0;
  virtual void forget(SourceId source) = 0;
  [[nodiscard]] virtual EngineResult<std::unique_ptr<PendingCanvas>> compose(const std::vector<DrawItem>& items,
                                                                             std::uint32_t width,
                                                                             std::uint32_t height) = 0;
  [[nodiscard]] virtual EngineResult<std::unique_ptr<PendingCanvas>> compose_transition(
      const TransitionFrame& frame) = 0;
  // Drawn and read back as RGBA at any size.
  [[nodiscard]] virtual EngineResult<RgbaImage> draw_rgba(const std::vector<DrawItem>& items, std::uint32_t width,
                                                          std::uint32_t height) = 0;
  [[nodiscard]] virtual EngineResult<RgbaImage> draw_transition_rgba(const TransitionFrame& frame) = 0;
  // The largest texture side the device takes.
  [[nodiscard]] virtual std::uint32_t max_texture_side() const = 0;
  // A delivered frame handed back, its buffers for a later read-back.
  virtual void recycle(Nv12Frame frame) { (void)frame; }
  // The compositor behind it, for the views' window surfaces; none without one.
  [[nodiscard]] virtual std::shared_ptr<Compositor> compositor() const { return nullptr; }
};

using RendererFactory = std::function<EngineResult<std::shared_ptr<EngineRenderer>>(const EngineParams&)>;

// The renderer on the compositor (the card, or lavapipe on the CPU).
[[nodiscard]] EngineResult<std::shared_ptr<EngineRenderer>> make_compositor_renderer(const EngineParams& params);

}  // namespace corvalith::ziroraraz
