// A composed canvas stretched over a picture of another size with a scale filter,
// then turned into NV12 and read back like a canvas: how an output with a scale
// filter of its own gets its picture. Also the shader variant a filter takes.
#pragma once

#include <cstdint>
#include <expected>

#include "ziroraraz/gpu/compositor.hpp"

namespace corvalith::ziroraraz {

// The draw shader's variant for a picture scaled by (sx, sy): 0 plain sampling,
// 1 bicubic, 2 Lanczos, 3 area, 4 area enlarging, 5 low-resolution bilinear.
[[nodiscard]] std::uint8_t scale_filter_variant(ScaleFilter filter, float sx, float sy);

// `picture` covers the whole `width` x `height` result, top left aligned. The sides
// must be even and 1 to 16384 (and within the card's limit).
[[nodiscard]] std::expected<PendingReadback, EngineError> stretch_canvas_picture(
    Compositor& compositor, const CanvasPicture& picture, ScaleFilter filter, std::uint32_t width,
    std::uint32_t height);

}  // namespace corvalith::ziroraraz
