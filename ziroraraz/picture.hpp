// Pictures as the engine passes them around.
//
// ItemPicture: what the engine hands the Studio (item, source, program and scene
// pictures, thumbnails): RGBA, 4 bytes a pixel, rows top to bottom.
// SourcePicture: a source's newest picture on its way to the graphics card, in one
// of the three forms the sources make (RGBA, a capture's shared BGRA frame, NV12).
// Nv12Frame: a composed frame in memory, as the encoders take it.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

// The largest picture side the engine takes; a device may allow less.
inline constexpr std::uint32_t kMaxPictureSide = 16384;

struct ItemPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  friend bool operator==(const ItemPicture&, const ItemPicture&) = default;
};

// Owned RGBA pixels with a one-byte mark the upload records with the texture.
struct RgbaPicture {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t mark = 0;
};

// A screen or window capture's BGRA frame, still shared with the capture's buffers:
// at least width × 4 × height bytes, rows packed.
struct ScreenPicture {
  std::shared_ptr<const std::vector<std::uint8_t>> bgra;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Y plane (width × height), then the UV plane (width × height / 2, interleaved
// U, V pairs); width and height even.
struct Nv12Frame {
  std::vector<std::uint8_t> y;
  std::vector<std::uint8_t> uv;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool bt709 = true;
  bool full_range = false;
};

using SourcePicture = std::variant<RgbaPicture, ScreenPicture, Nv12Frame>;

[[nodiscard]] std::uint32_t picture_width(const SourcePicture& p);
[[nodiscard]] std::uint32_t picture_height(const SourcePicture& p);

// PictureSize when a side is 0 or above the limit.
[[nodiscard]] std::expected<void, EngineError> check_picture_size(std::uint32_t width, std::uint32_t height,
                                                                  std::uint32_t limit = kMaxPictureSide);
// check_picture_size, then PictureBytes when the bytes don't fill the size.
[[nodiscard]] std::expected<void, EngineError> check_rgba_picture(std::uint32_t width, std::uint32_t height,
                                                                  std::size_t byte_count);
// A transparent picture of that size, or PictureSize.
[[nodiscard]] EngineResult<ItemPicture> blank_picture(std::uint32_t width, std::uint32_t height);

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
