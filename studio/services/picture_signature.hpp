// A small picture summed up: its mean brightness, how much the brightness varies,
// and a signature that stays equal while the picture does (brightness changes
// under 4 steps don't count), so a still or dark source can be told apart.
#pragma once

#include <cstdint>
#include <span>

namespace corvalith::studio {

struct PictureSignature {
  std::uint64_t sig = 0;
  std::uint8_t luma = 0;
  std::uint8_t spread = 0;
  friend bool operator==(const PictureSignature&, const PictureSignature&) = default;
};

// RGBA bytes, 4 a pixel; a partial pixel at the end and alpha are ignored.
[[nodiscard]] PictureSignature picture_signature(std::span<const std::uint8_t> rgba);

}  // namespace corvalith::studio
