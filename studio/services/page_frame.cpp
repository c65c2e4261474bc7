/*
 * Base64 text is decoded into a byte string, which libpng then pulls through a read callback into
 * a pixel buffer owned by the caller. Palette, opaque and 16-bit pictures are all brought to 8-bit
 * RGBA before the first row is read, so the row layout is known in advance. A libpng error ends as
 * a false return and then as an empty result.
 */
#include "studio/services/page_frame.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/text/base64.hpp"

namespace corvalith::studio {

namespace {

struct MemoryIn {
  const std::uint8_t* at = nullptr;
  std::size_t left = 0;
};

// png_error doesn't return, so the copy below can't run past the end of the input.
void read_memory(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<MemoryIn*>(png_get_io_ptr(png));
  if (n > in->left) png_error(png, "truncated");
  std::memcpy(out, in->at, n);
  in->at += n;
  in->left -= n;
}

// Takes the place of libpng's default handler, which would print warnings to stderr.
void no_warning(png_structp, png_const_charp) {}

// libpng reports errors by jumping back here: nothing with a destructor is made
// between the setjmp and the end of decoding.
bool decode_png(MemoryIn& in, std::vector<std::uint8_t>& rgba, std::uint32_t& width, std::uint32_t& height,
                std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, no_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &in, read_memory);
  png_read_info(png, info);
  const auto type = png_get_color_type(png, info);
  if ((type & PNG_COLOR_MASK_COLOR) == 0 && type != PNG_COLOR_TYPE_PALETTE) png_error(png, "grey");
  png_set_expand(png);  // palettes to RGB, transparency to alpha
  png_set_strip_16(png);
  // Adds an opaque alpha byte only where the picture has none; alpha from the file or its palette
  // stays.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  (void)png_set_interlace_handling(png);
  png_read_update_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  const std::uint64_t size = std::uint64_t{width} * height * 4;
  // A row must be exactly 4 bytes a pixel, or libpng's writes wouldn't fit the row slots laid out
  // below. A 1920x1080 picture takes 8294400 bytes, far under the 2 GiB cap.
  if (width == 0 || height == 0 || png_get_rowbytes(png, info) != std::size_t{width} * 4 || size > (1ULL << 31)) {
    png_error(png, "size");
  }
  rgba.resize(size);
  rows.resize(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + std::size_t{y} * width * 4;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::optional<ziroraraz::RgbaPicture> decode_page_frame(std::string_view base64_png) {
  const auto bytes = base::decode_base64(base64_png);
  if (!bytes || bytes->empty()) return std::nullopt;
  MemoryIn in{reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()};
  auto rgba = std::make_shared<std::vector<std::uint8_t>>();
  std::vector<png_bytep> rows;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!decode_png(in, *rgba, width, height, rows)) return std::nullopt;
  return ziroraraz::RgbaPicture{std::move(rgba), width, height};
}

}  // namespace corvalith::studio
