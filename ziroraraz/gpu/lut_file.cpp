// A LUT file read whole: ".cube" text, or a picture (PNG, through libpng).
#include <png.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/core.h>

#include "ziroraraz/file_reading.hpp"
#include "ziroraraz/gpu/lut.hpp"

namespace corvalith::ziroraraz {

namespace {

// The extension is what follows the file name's last dot, unless that dot starts
// the name: a file called ".cube" has none and is read as a picture.
bool is_cube_file(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return ext == ".cube";
}

}  // namespace

std::expected<Lut, EngineError> load_lut_file(const std::string& path) {
  auto unreadable = [&](const std::string& why) {
    return std::unexpected(EngineError(engine_errors::Message{fmt::format("couldn't read the LUT {}: {}", path, why)}));
  };
  auto bytes = read_whole_file(path, kLutFileLimit);
  if (!bytes) return unreadable(bytes.error());
  // Bytes that aren't UTF-8 can only sit where no number or keyword is read, so the
  // text goes to the parser as it is.
  if (is_cube_file(path)) return parse_cube_lut(*bytes);

  const auto* data = reinterpret_cast<png_const_bytep>(bytes->data());
  if (bytes->size() < 8 || png_sig_cmp(data, 0, 8) != 0) return unreadable("only PNG pictures are read as LUTs");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, data, bytes->size()) == 0) return unreadable(image.message);
  // A picture of the wrong size is refused before its pixels are decoded.
  if (std::uint64_t{image.width} * image.height != 64ULL * 64 * 64) {
    png_image_free(&image);
    return lut_from_png_pixels(image.width, image.height, {});
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
    const std::string why = image.message;
    png_image_free(&image);
    return unreadable(why);
  }
  return lut_from_png_pixels(image.width, image.height, rgba);
}

}  // namespace corvalith::ziroraraz
