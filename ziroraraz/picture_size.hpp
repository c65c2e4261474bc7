// The engine's one limit on picture sides: 1 to 16,384 pixels each way, for canvases,
// source pictures and picture files alike. A graphics card may take less; the
// compositor checks its own limit beside this one.
#pragma once

#include <cstdint>
#include <expected>

#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint32_t kMaxPictureSide = 16384;

// PictureSize when a side is 0 or above the limit.
[[nodiscard]] std::expected<void, EngineError> check_picture_size(std::uint32_t width, std::uint32_t height,
                                                                  std::uint32_t limit = kMaxPictureSide);

}  // namespace corvalith::ziroraraz
