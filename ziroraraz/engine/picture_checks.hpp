// Picture checks and small conversions the engine applies before the card sees a
// picture. The picture forms themselves are the compositor's: `SourcePicture`
// (RGBA, a capture's BGRA, NV12) in gpu/source_picture.hpp, `RgbaImage` (what the
// engine hands the Studio) in gpu/draw_item.hpp, `Nv12Frame` in gpu/compositor.hpp.
#pragma once

#include <cstdint>
#include <expected>

#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/picture_size.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] std::uint32_t picture_width(const SourcePicture& p);
[[nodiscard]] std::uint32_t picture_height(const SourcePicture& p);

// check_picture_size, then PictureBytes when the bytes don't fill the size.
[[nodiscard]] std::expected<void, EngineError> check_rgba_picture(std::uint32_t width, std::uint32_t height,
                                                                  std::size_t byte_count);

// When a side exceeds 4096, the longer becomes 4096 and the other is scaled down
// with it (at least 1).
struct PictureDims {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PictureDims&, const PictureDims&) = default;
};
[[nodiscard]] PictureDims fit_within_4096(std::uint32_t width, std::uint32_t height);

// A capture's BGRA becomes an RGBA copy (B and R swapped, alpha 255); other forms
// pass through.
[[nodiscard]] SourcePicture convert_screen_picture(SourcePicture p);

}  // namespace corvalith::ziroraraz
