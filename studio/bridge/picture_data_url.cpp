/*
 * Encodes RGBA pixels as a JPEG and puts its base64 text behind a data URL prefix, or returns the
 * encoder's error worded with the picture's name.
 */
#include "studio/bridge/picture_data_url.hpp"

#include <fmt/format.h>

#include "base/text/base64.hpp"
#include "ziroraraz/picture/jpeg_encoding.hpp"

namespace corvalith::studio {

namespace {
constexpr std::uint8_t kQuality = 78;
}  // namespace

std::expected<std::string, std::string> picture_data_url(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height, bool opaque, std::string_view name) {
  const auto jpeg = ziroraraz::encode_jpeg(rgba, width, height, opaque, kQuality);
  if (!jpeg)
    return std::unexpected(
        fmt::format("\"{}\"'s picture couldn't be made ({})", name, ziroraraz::engine_error_text(jpeg.error())));
  // The length is passed along with the pointer because JPEG data can contain zero bytes, which
  // would cut short a plain C string.
  return "data:image/jpeg;base64," +
         base::encode_base64(std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
}

}  // namespace corvalith::studio
