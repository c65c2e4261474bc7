// An output with a scale filter of its own takes its picture at its own size by
// stretching the picture of the canvas it draws from, rendered earlier in the frame.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "ziroraraz/engine/canvas_spec.hpp"
#include "ziroraraz/engine/outputs/output_record.hpp"
#include "ziroraraz/gpu/compositor.hpp"

namespace corvalith::ziroraraz {

// A canvas the frame rendered, with its picture on the card when it has one.
struct RenderTarget {
  CanvasSpec spec;
  SharedCanvasPicture picture;
};

// The first target that is the output's own canvas: of the scaling's base size, with
// the same scene, tracks, names, qualities, crop and audience (the rate divisor is
// not compared).
[[nodiscard]] const RenderTarget* canvas_target_of(const std::vector<RenderTarget>& targets, const CanvasSpec& output,
                                                   const OutputScaling& scaling);

// `output` carries the output's own size. Nothing when it has no scale filter or its
// canvas has no picture this frame; else its picture on the way back from the card.
[[nodiscard]] std::expected<std::optional<PendingReadback>, EngineError> render_scaled_output(
    Compositor& compositor, const std::vector<RenderTarget>& targets, const CanvasSpec& output,
    const OutputScaling& scaling);

}  // namespace corvalith::ziroraraz
