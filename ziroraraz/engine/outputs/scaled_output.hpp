// An output with a scale filter of its own takes its picture at its own size by
// stretching the picture of the canvas it draws from, rendered earlier in the frame.
#pragma once

#include <cstdint>
#include <optional>

#include "ziroraraz/engine/canvas_spec.hpp"
#include "ziroraraz/gpu/compositor.hpp"

namespace corvalith::ziroraraz {

// An output's picture: `canvas` is the canvas it draws from (its width and height
// the canvas's size), `width` x `height` the output's own size. No scale filter: the
// output takes the canvas's picture as it is. A canvas's own description has none
// and its own size.
struct OutputPictureSpec {
  CanvasSpec canvas;
  std::optional<ScaleFilter> scale_filter;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A canvas the frame rendered, with its picture on the card when it has one.
struct RenderTarget {
  OutputPictureSpec spec;
  SharedCanvasPicture picture;
};

// The first target that is the output's own canvas: same size, scene, tracks,
// names, qualities, crop and audience, and no scale filter of its own (the rate
// divisor is not compared).
[[nodiscard]] const RenderTarget* canvas_target_of(const std::vector<RenderTarget>& targets,
                                                   const OutputPictureSpec& output);

// Nothing when the output has no scale filter or its canvas has no picture this
// frame; else the output's picture on its way back from the card.
[[nodiscard]] std::expected<std::optional<PendingReadback>, EngineError> render_scaled_output(
    Compositor& compositor, const std::vector<RenderTarget>& targets, const OutputPictureSpec& output);

}  // namespace corvalith::ziroraraz
