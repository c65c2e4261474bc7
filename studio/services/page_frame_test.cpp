/*
 * Builds PNGs in memory with libpng, turns them into base64 with a small encoder of its own, and
 * checks what the decoder makes of them. One test compares exact RGBA bytes for accepted pictures.
 * The other spoils a good picture in several ways, or hands over something else, and expects no
 * result.
 */
#include "studio/services/page_frame.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "base/text/base64.hpp"

namespace corvalith::studio {
namespace {

// Packs up to 3 bytes into 24 bits and cuts them into four 6-bit indexes; missing bytes count as
// zero and show as '='. The single byte 77 gives indexes 19 and 16, so "TQ==".
std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// A PNG of the given format, in base64, written by libpng's simple writer.
std::string png_text(std::uint32_t format, std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& px,
                     const std::vector<std::uint8_t>& colormap = {}, int colors = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colors);
  png_alloc_size_t size = 0;
  // With no buffer, this call only works out the size the second one needs; a failure of either
  // gives an empty string.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, colors ? colormap.data() : nullptr) == 0) {
    return {};
  }
  std::string out(size, '\0');
  image.warning_or_error = 0;
  if (png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, colors ? colormap.data() : nullptr) == 0) {
    return {};
  }
  out.resize(size);
  return base64(out);
}

TEST(PageFrame, ColourPicturesBecomeRgba) {
  const auto rgb = decode_page_frame(png_text(PNG_FORMAT_RGB, 1, 1, {10, 20, 30}));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(*rgb->bytes, (std::vector<std::uint8_t>{10, 20, 30, 255}));

  // A palette with a see-through entry keeps that entry's alpha.
  const auto palette = decode_page_frame(
      png_text(PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, 2, 1, {0, 1}, {200, 0, 0, 255, 0, 0, 200, 40}, 2));
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->width, 2U);
  EXPECT_EQ(*palette->bytes, (std::vector<std::uint8_t>{200, 0, 0, 255, 0, 0, 200, 40}));
}

TEST(PageFrame, WhatIsNoColourPictureGivesNone) {
  const auto good = png_text(PNG_FORMAT_RGBA, 1, 1, {1, 2, 3, 4});
  ASSERT_FALSE(good.empty());
  // Differs from the good text only while that ends in padding, so the length of this PNG mustn't
  // be a multiple of 3.
  const std::string unpadded = good.substr(0, good.find('='));
  const std::string broken = good.substr(0, 8) + "\n" + good.substr(8);
  // 40 bytes hold the 8-byte signature, the 25-byte IHDR chunk and 7 bytes of the next chunk's
  // 8-byte header, so the reader runs out there.
  const std::string cut = base64(base::decode_base64(good)->substr(0, 40));
  for (const std::string& bad : std::vector<std::string>{std::string(), unpadded, broken, cut, base64("not a png at all"),
                                 png_text(PNG_FORMAT_GRAY, 1, 1, {7})}) {
    EXPECT_FALSE(decode_page_frame(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvalith::studio
