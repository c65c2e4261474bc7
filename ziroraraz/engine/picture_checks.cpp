/*
 * Measures, checks and converts source pictures of several forms. The size and byte checks report
 * an error, while the fitting and the conversion return a result for whatever they are given.
 */
#include "ziroraraz/engine/picture_checks.hpp"

#include "base/overload.hpp"

namespace corvalith::ziroraraz {

std::uint32_t picture_width(const SourcePicture& p) {
  return std::visit([](const auto& x) { return x.width; }, p);
}

std::uint32_t picture_height(const SourcePicture& p) {
  return std::visit([](const auto& x) { return x.height; }, p);
}

std::expected<void, EngineError> check_rgba_picture(std::uint32_t width, std::uint32_t height,
                                                    std::size_t byte_count) {
  if (auto ok = check_picture_size(width, height); !ok) return ok;
  // Widened before multiplying, so that the product is not cut to 32 bits.
  if (byte_count != static_cast<std::size_t>(width) * height * 4) {
    return std::unexpected(engine_errors::PictureBytes{width, height});
  }
  return {};
}

PictureDims fit_within_4096(std::uint32_t width, std::uint32_t height) {
  constexpr std::uint64_t kLimit = 4096;
  if (width <= kLimit && height <= kLimit) return {width, height};
  // The longer side is set to 4096 and the other rounds down: 5000 x 3000 gives 4096 x 2457. The
  // product needs 64 bits, and 10000 x 1 would round to a height of 0, hence the floor of 1.
  if (width >= height) {
    const auto other = static_cast<std::uint32_t>(static_cast<std::uint64_t>(height) * kLimit / width);
    return {static_cast<std::uint32_t>(kLimit), other == 0 ? 1U : other};
  }
  const auto other = static_cast<std::uint32_t>(static_cast<std::uint64_t>(width) * kLimit / height);
  return {other == 0 ? 1U : other, static_cast<std::uint32_t>(kLimit)};
}

SourcePicture convert_screen_picture(SourcePicture p) {
  auto* screen = std::get_if<ScreenPicture>(&p);
  if (screen == nullptr) return p;
  const std::size_t n = static_cast<std::size_t>(screen->width) * screen->height;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(n * 4);
  const auto& src = screen->bytes;
  // When the bytes are absent or too few, the copy is skipped and the new buffer stays all zero,
  // at the same size.
  if (src && src->size() >= n * 4) {
    auto& out = *bytes;
    for (std::size_t i = 0; i < n; ++i) {
      out[i * 4 + 0] = (*src)[i * 4 + 2];
      out[i * 4 + 1] = (*src)[i * 4 + 1];
      out[i * 4 + 2] = (*src)[i * 4 + 0];
      out[i * 4 + 3] = 255;
    }
  }
  return RgbaPicture{std::move(bytes), screen->width, screen->height};
}

}  // namespace corvalith::ziroraraz
