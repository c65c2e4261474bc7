/*
 * Compresses RGBA rows to JPEG in memory. encode_jpeg checks the size, flattens the pixels to RGB
 * and calls run_encoder, which drives libjpeg and turns its error exit into a false return with a
 * message. The split keeps vectors and strings out of the function that a long jump can land in.
 */
#include "ziroraraz/picture/jpeg_encoding.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "ziroraraz/picture/jpeg_errors.hpp"

namespace corvalith::ziroraraz {
namespace {

// The libjpeg part on plain C data only, so a long jump skips no destructor.
bool run_encoder(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int quality, unsigned char** out,
                 unsigned long* size, char* error) {
  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  // Must follow jpeg_std_error, which fills in a default exit that ends the process.
  err.mgr.error_exit = jpeg_fail;
  // Set before the first libjpeg call that can fail, so an error in any later step lands here.
  if (setjmp(err.jump) != 0) {
    std::copy(std::begin(err.text), std::end(err.text), error);
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; they also reset the
  // quality, so jpeg_set_quality comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.write_JFIF_header = TRUE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPROW>(rgb + std::size_t{info.next_scanline} * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

EngineResult<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                    std::uint32_t height, bool drop_alpha, std::uint8_t quality) {
  // Counted in 64 bits, as 65536 x 65536 would wrap to 0 in 32.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (width == 0 || height == 0 || rgba.size() < pixels * 4) {
    return std::unexpected(engine_errors::PictureBytes{width, height});
  }
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (std::uint64_t i = 0; i < pixels; ++i) {
    const std::uint8_t* px = rgba.data() + i * 4;
    for (int c = 0; c < 3; ++c) {
      // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      rgb[i * 3 + static_cast<std::uint64_t>(c)] =
          drop_alpha ? px[c] : static_cast<std::uint8_t>((px[c] * unsigned{px[3]} + 127) / 255);
    }
  }
  unsigned char* out = nullptr;
  unsigned long size = 0;
  char error[JMSG_LENGTH_MAX] = {};
  const bool ok = run_encoder(rgb.data(), width, height, std::clamp<int>(quality, 40, 95), &out, &size, error);
  std::vector<std::uint8_t> bytes;
  // On success libjpeg has allocated the buffer with malloc, so it is copied into the vector and
  // released with free, not delete.
  if (ok && out != nullptr) bytes.assign(out, out + size);
  std::free(out);
  if (!ok) return std::unexpected(message_error(std::string("jpeg thumbnail encode failed (") + error + ")"));
  return bytes;
}

}  // namespace corvalith::ziroraraz
