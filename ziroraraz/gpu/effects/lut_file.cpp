// A LUT file read whole: ".cube" text, or a picture in any format picture sources
// open (PNG, JPEG, WebP, GIF, BMP), of which the first frame is the table.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/core.h>

#include "ziroraraz/file_reading.hpp"
#include "ziroraraz/gpu/effects/lut.hpp"
#include "ziroraraz/picture/picture_file.hpp"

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

  // Straight colour: the table's entries are colours, not pixels to blend.
  auto decoded = decode_picture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()},
                                AlphaForm::Straight);
  if (!decoded) return unreadable(engine_error_text(decoded.error()));
  const Picture& first = decoded->frames.front().picture;
  return lut_from_png_pixels(first.width, first.height, first.bytes);
}

}  // namespace corvalith::ziroraraz
