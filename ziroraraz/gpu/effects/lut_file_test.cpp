// LUT files read from disk: a cube picture in each format (the others made by FFmpeg),
// a ".cube" text, and the ways reading fails.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ziroraraz/gpu/effects/lut.hpp"

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;

class LutFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lut-file-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Tiles of 64 x 64: red the column, green the row, blue the tile (scaled to use the
  // whole byte, so lossy formats are tried on real colours).
  static std::vector<std::uint8_t> cube_pixels(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      const std::size_t p = i / 4;
      const auto x = static_cast<std::uint32_t>(p % w), y = static_cast<std::uint32_t>(p / w);
      px[i] = static_cast<std::uint8_t>(x % 64 * 4), px[i + 1] = static_cast<std::uint8_t>(y % 64 * 4);
      px[i + 2] = static_cast<std::uint8_t>(((y / 64) * (w / 64) + x / 64) * 4), px[i + 3] = 255;
    }
    return px;
  }
  // The cube picture written by FFmpeg with `args` (codec and pixel form) to `name`.
  std::string ffmpeg_picture(const std::string& name, std::uint32_t w, std::uint32_t h, const std::string& args) {
    const std::vector<std::uint8_t> px = cube_pixels(w, h);
    const std::string raw = file(name + ".rgba", std::string(px.begin(), px.end()));
    const std::string path = (dir_ / name).string();
    const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(w) + "x" +
                            std::to_string(h) + " -i " + raw + " -frames:v 1 " + args + " " + path;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }
  std::string png(const std::string& name, std::uint32_t w, std::uint32_t h) {
    const std::vector<std::uint8_t> px = cube_pixels(w, h);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w, image.height = h, image.format = PNG_FORMAT_RGBA;
    const std::string path = (dir_ / name).string();
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0, nullptr), 0);
    return path;
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

// The largest difference between a table read from a picture and the cube it shows.
int worst_entry(const Lut& lut) {
  int worst = 0;
  for (std::uint32_t b = 0; b < 64; ++b) {
    for (std::uint32_t g = 0; g < 64; ++g) {
      for (std::uint32_t r = 0; r < 64; ++r) {
        const std::size_t at = (r + 64 * g + 4096 * std::size_t{b}) * 4;
        const int want[4] = {static_cast<int>(r * 4), static_cast<int>(g * 4), static_cast<int>(b * 4), 255};
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(lut.data[at + c] - want[c]));
      }
    }
  }
  return worst;
}

TEST_F(LutFile, APngPictureAndACubeTextBecomeTheirTables) {
  auto lut = load_lut_file(png("look.png", 512, 512));
  ASSERT_TRUE(lut) << engine_error_text(lut.error());
  EXPECT_EQ(lut->size, 64U);
  EXPECT_EQ(worst_entry(*lut), 0);
  // The byte that isn't UTF-8 sits in the title, where it changes nothing.
  const std::string cube_text = "TITLE \"\xff\"\nLUT_3D_SIZE 2\r\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  for (const char* name : {"look.CUBE", "look.Cube"}) {
    auto cube = load_lut_file(file(name, cube_text));
    ASSERT_TRUE(cube) << engine_error_text(cube.error());
    EXPECT_EQ(cube->size, 2U);
    EXPECT_EQ(cube->format, LutFormat::Rgba16Float);
  }
  // Only the last extension counts, and a name that is all extension has none.
  for (const char* name : {"look.cube.png", ".cube"}) {
    auto as_picture = load_lut_file(file(name, cube_text));
    ASSERT_FALSE(as_picture) << name;
    EXPECT_EQ(engine_error_text(as_picture.error()),
              "couldn't read the LUT " + (dir_ / name).string() + ": not a picture this source opens (PNG, JPEG, GIF, WebP, BMP)");
  }
}

TEST_F(LutFile, EveryPictureFormatGivesTheCubeItShows) {
  struct Case {
    const char* name;
    const char* ffmpeg_args;
    int tolerance;
  };
  // JPEG keeps full colour resolution here, so only its rounding is left.
  const Case cases[] = {
      {"look.bmp", "-c:v bmp -pix_fmt bgra", 0},
      {"look.webp", "-c:v libwebp -lossless 1", 0},
      {"look.jpg", "-c:v mjpeg -pix_fmt yuvj444p -q:v 1", 6},
  };
  for (const auto& c : cases) {
    auto lut = load_lut_file(ffmpeg_picture(c.name, 512, 512, c.ffmpeg_args));
    ASSERT_TRUE(lut) << c.name << ": " << engine_error_text(lut.error());
    EXPECT_EQ(lut->size, 64U) << c.name;
    EXPECT_LE(worst_entry(*lut), c.tolerance) << c.name;
  }
  // An animated GIF, red then blue, with a palette made for it: its first picture is the table.
  const std::string gif = (dir_ / "look.gif").string();
  const std::string cmd = "ffmpeg -v error -y -filter_complex \"color=red:s=512x512:r=2:d=0.5[a];"
                          "color=blue:s=512x512:r=2:d=0.5[b];[a][b]concat=n=2:v=1:a=0,format=rgb24,split[x][y];"
                          "[x]palettegen[p];[y][p]paletteuse\" " + gif;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  auto lut = load_lut_file(gif);
  ASSERT_TRUE(lut) << engine_error_text(lut.error());
  const std::size_t last = (std::size_t{64} * 64 * 64 - 1) * 4;
  EXPECT_EQ((std::array<int, 4>{lut->data[0], lut->data[1], lut->data[2], lut->data[3]}),
            (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ((std::array<int, 4>{lut->data[last], lut->data[last + 1], lut->data[last + 2], lut->data[last + 3]}),
            (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(LutFile, ReadingFailuresNameTheFileAndWhy) {
  for (const std::string& path : {png("small.png", 256, 256), ffmpeg_picture("small.webp", 256, 256, "-c:v libwebp")}) {
    auto wrong_size = load_lut_file(path);
    ASSERT_FALSE(wrong_size) << path;
    EXPECT_EQ(engine_error_text(wrong_size.error()), "a PNG LUT is 512×512 (64 squares of 64×64), not 256×256");
  }
  struct Case {
    std::string path;
    std::string why;
  };
  const Case cases[] = {
      {dir_.string(), "it isn't a file"},
      {(dir_ / "none.png").string(), ""},
      {file("fake.png", "not a picture at all"), "not a picture this source opens"},
      {file("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage"), "the picture couldn't be read"},
      {file("broken.jpg", std::string("\xff\xd8\xff\xe0", 4) + "garbage"), "the picture couldn't be read"},
      {file("broken.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)), "the picture couldn't be read"},
  };
  for (const auto& c : cases) {
    auto r = load_lut_file(c.path);
    ASSERT_FALSE(r) << c.path;
    const std::string text = engine_error_text(r.error());
    EXPECT_TRUE(text.starts_with("couldn't read the LUT " + c.path + ": ")) << text;
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
