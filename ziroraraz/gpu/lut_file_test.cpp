// LUT files read from disk: a PNG cube, a ".cube" text, and the ways reading fails.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "ziroraraz/gpu/lut.hpp"

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;

// Each test gets a directory named after the process, so test processes running at once don't
// write over each other's files. TearDown removes it with whatever a test left in it. The two
// helpers put files there and return the full path, ready for load_lut_file.
class LutFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lut-file-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes a picture whose pixels spell out their own table entry: red and green are the place
  // inside a 64×64 square, blue is the square's number counted row by row. In a 512-wide picture
  // the pixel at x 197, y 71 gets red 5, green 7 and blue 1 * 8 + 3 = 11.
  std::string png(const std::string& name, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      const std::size_t p = i / 4;
      const auto x = static_cast<std::uint32_t>(p % w), y = static_cast<std::uint32_t>(p / w);
      px[i] = static_cast<std::uint8_t>(x % 64), px[i + 1] = static_cast<std::uint8_t>(y % 64);
      px[i + 2] = static_cast<std::uint8_t>((y / 64) * (w / 64) + x / 64), px[i + 3] = 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w, image.height = h, image.format = PNG_FORMAT_RGBA;
    const std::string path = (dir_ / name).string();
    // A row stride of 0 lets libpng take it from the width. EXPECT is used because ASSERT can't
    // return from a function that has a result.
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0, nullptr), 0);
    return path;
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the path is used. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

TEST_F(LutFile, APngPictureAndACubeTextBecomeTheirTables) {
  auto lut = load_lut_file(png("look.png", 512, 512));
  ASSERT_TRUE(lut) << engine_error_text(lut.error());
  // The table runs red fastest, then green, then blue, so this is entry 45509. In the picture's
  // own row order the same pixel would be number 71 * 512 + 197 = 36549, so a table left in that
  // order fails here.
  const std::size_t entry = 5 + 64 * 7 + 4096 * 11;
  EXPECT_EQ(lut->data[entry * 4 + 0], 5);
  EXPECT_EQ(lut->data[entry * 4 + 1], 7);
  EXPECT_EQ(lut->data[entry * 4 + 2], 11);
  // Eight rows for size 2, red fastest. The first line ends in CR LF and the rest in LF, so both
  // line ends are covered.
  const std::string cube_text = "LUT_3D_SIZE 2\r\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  for (const char* name : {"look.CUBE", "look.Cube"}) {
    auto cube = load_lut_file(file(name, cube_text));
    ASSERT_TRUE(cube) << engine_error_text(cube.error());
    EXPECT_EQ(cube->size, 2U);
    EXPECT_EQ(cube->format, LutFormat::Rgba16Float);
  }
  // Only the last extension counts, and a name that is all extension has none.
  for (const char* name : {"look.cube.png", ".cube"}) {
    // The same text that loads above fails here, so the name decides how a file is read, not its
    // contents.
    auto as_picture = load_lut_file(file(name, cube_text));
    ASSERT_FALSE(as_picture) << name;
    EXPECT_NE(engine_error_text(as_picture.error()).find("only PNG pictures are read as LUTs"), std::string::npos);
  }
}

TEST_F(LutFile, ReadingFailuresNameTheFileAndWhy) {
  // This is a valid PNG, so only the size check can turn it down.
  auto wrong_size = load_lut_file(png("small.png", 500, 500));
  ASSERT_FALSE(wrong_size);
  EXPECT_EQ(engine_error_text(wrong_size.error()), "a PNG LUT is 512×512 (64 squares of 64×64), not 500×500");
  const std::string missing = (dir_ / "none.png").string();
  struct Case {
    std::string path;
    std::string why;
  };
  const Case cases[] = {
      {dir_.string(), "it isn't a file"},
      {file("fake.png", "GIF89a not a png at all"), "only PNG pictures are read as LUTs"},
      {file("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage"), ""},
  };
  for (const auto& c : cases) {
    auto r = load_lut_file(c.path);
    ASSERT_FALSE(r) << c.path;
    const std::string text = engine_error_text(r.error());
    EXPECT_TRUE(text.starts_with("couldn't read the LUT " + c.path + ": ")) << text;
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
  }
  auto none = load_lut_file(missing);
  ASSERT_FALSE(none);
  EXPECT_TRUE(engine_error_text(none.error()).starts_with("couldn't read the LUT " + missing + ": "));
}

}  // namespace
}  // namespace corvalith::ziroraraz
