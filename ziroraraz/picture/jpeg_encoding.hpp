// The engine's one JPEG encoder: small previews handed to the user interface.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

// RGBA rows to a baseline JPEG. With `drop_alpha` the colour is kept as it is,
// otherwise the picture is laid over black. Quality is held to 40..95.
[[nodiscard]] EngineResult<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> rgba,
                                                                  std::uint32_t width, std::uint32_t height,
                                                                  bool drop_alpha, std::uint8_t quality);

}  // namespace corvalith::ziroraraz
