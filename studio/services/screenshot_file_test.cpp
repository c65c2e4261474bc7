/*
 * Checks the PNG writer against libpng as an independent decoder, so that pixels are compared
 * after a full round trip, and walks the file's chunks by hand to see their order. Refusals are
 * checked down to the sizes and reasons in their text, and the in-memory form is held byte for
 * byte against the file. Each test works in a temporary folder that is removed when the test ends.
 */
#include "studio/services/screenshot_file.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace corvalith::studio {
namespace {

// The process id keeps runs side by side apart. The destructor also runs when an ASSERT leaves the
// test early, so the folder goes then too.
struct Folder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("corvalith-shots-" + std::to_string(::getpid()));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
};

// Empty when libpng can't read the file; w and h are then left as they were.
std::vector<std::uint8_t> read_back(const std::filesystem::path& p, std::uint32_t& w, std::uint32_t& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, p.c_str()) == 0) return {};
  // Set after the begin call, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which works from this field.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, px.data(), 0, nullptr) == 0) return {};
  w = image.width;
  h = image.height;
  return px;
}

// The chunk types of a PNG file in order.
std::vector<std::string> chunks(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> out;
  for (std::size_t at = 8; at + 12 <= b.size();) {
    // The length is stored highest byte first and leaves out the 12 bytes of length, type and CRC.
    // The IHDR at 8 holds 13 bytes, so the next chunk starts at 8 + 12 + 13 = 33.
    const std::size_t len = (std::size_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
    out.emplace_back(reinterpret_cast<const char*>(&b[at + 4]), 4);
    at += 12 + len;
  }
  return out;
}

TEST(Screenshot, APictureIsWrittenAndReadBack) {
  Folder dir;
  const auto file = dir.path / "shot.png";
  const std::vector<std::uint8_t> red = {255, 0, 0, 255};
  ASSERT_TRUE(save_screenshot_png(file, red, 1, 1));
  std::uint32_t w = 0, h = 0;
  EXPECT_EQ(read_back(file, w, h), red);
  EXPECT_EQ(chunks(file), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // A bigger picture replaces the first; it spans many IDAT chunks and keeps its alpha.
  std::vector<std::uint8_t> big(640 * 360 * 4);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 2654435761U) >> 13);
  ASSERT_TRUE(save_screenshot_png(file, big, 640, 360));
  EXPECT_EQ(read_back(file, w, h), big);
  EXPECT_EQ(w, 640U);
  EXPECT_EQ(h, 360U);
}

TEST(Screenshot, BadPicturesAndPathsAreRefused) {
  Folder dir;
  std::vector<std::uint8_t> short_by_one(1920 * 1080 * 4 - 1);
  const auto wrong = save_screenshot_png(dir.path / "a.png", short_by_one, 1920, 1080);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "The screenshot couldn't be saved: the picture has 8294399 bytes where 1920 x 1080 RGBA needs 8294400");
  // 0 x 10 needs 0 bytes, which the empty picture has, so the size comparison alone would let it
  // through.
  EXPECT_FALSE(save_screenshot_png(dir.path / "b.png", {}, 0, 10));
  // The picture itself is good; the folder "no" doesn't exist, and opening a file doesn't create
  // its folder.
  const auto missing = save_screenshot_png(dir.path / "no" / "c.png", std::vector<std::uint8_t>(4), 1, 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "The screenshot couldn't be saved: No such file or directory");
}

TEST(Screenshot, APictureHandedOverIsTheFileItWouldBe) {
  Folder dir;
  std::vector<std::uint8_t> px(64 * 36 * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(save_screenshot_png(dir.path / "shot.png", px, 64, 36));
  std::ifstream in(dir.path / "shot.png", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  const auto memory = png_bytes(px, 64, 36);
  ASSERT_TRUE(memory);
  EXPECT_EQ(*memory, file);
  // One row too many: 64 x 37 x 4 is 9472, while the pixels are 64 x 36 x 4 = 9216 bytes.
  const auto wrong = png_bytes(px, 64, 37);
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().find("the picture has 9216 bytes where 64 x 37 RGBA needs 9472"), std::string::npos);
}

}  // namespace
}  // namespace corvalith::studio
