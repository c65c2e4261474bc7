/*
 * Checks the pixel and .cube readers on inputs built in memory, and the float to half conversion
 * on known bit patterns. Refused inputs are compared by exact message, so rewording an error
 * breaks these tests.
 */
#include "ziroraraz/gpu/effects/lut.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace corvalith::ziroraraz {
namespace {

std::string message_of(const EngineError& e) { return engine_error_text(e); }

TEST(Lut, PngTilesAreBlueTheColumnRedAndTheRowGreen) {
  // Both shapes hold 64 tiles, in 8 rows of 8 or one row of 64.
  for (auto [w, h] : {std::pair{512U, 512U}, {4096U, 64U}}) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      const std::size_t p = i / 4;
      const auto x = static_cast<std::uint32_t>(p % w), y = static_cast<std::uint32_t>(p / w);
      px[i] = static_cast<std::uint8_t>(x % 64);
      px[i + 1] = static_cast<std::uint8_t>(y % 64);
      px[i + 2] = static_cast<std::uint8_t>((y / 64) * (w / 64) + x / 64);
      px[i + 3] = 255;
    }
    auto lut = lut_from_png_pixels(w, h, px);
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->size, 64U);
    // Red 5, green 7, blue 11 is entry 45509; at 512 wide it comes from pixel x = 197, y = 71.
    const std::size_t entry = 5 + 64 * 7 + 4096 * 11;
    EXPECT_EQ(lut->data[entry * 4 + 0], 5);
    EXPECT_EQ(lut->data[entry * 4 + 1], 7);
    EXPECT_EQ(lut->data[entry * 4 + 2], 11);
  }
  // The buffer is big enough, so it is the shape that gets refused.
  auto bad = lut_from_png_pixels(500, 500, std::vector<std::uint8_t>(500 * 500 * 4));
  ASSERT_FALSE(bad);
  EXPECT_EQ(message_of(bad.error()), "a PNG LUT is 512×512 (64 squares of 64×64), not 500×500");
}

std::string cube_rows(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "0.5 0.25 1.0\n";
  return s;
}

TEST(Lut, CubeFilesReadTheirSizesDomainsAndRows) {
  auto cube = parse_cube_lut("TITLE \"x\"\r\nLUT_3D_SIZE 2\r\n" + cube_rows(8));
  ASSERT_TRUE(cube);
  EXPECT_FALSE(cube->one_dimensional);
  EXPECT_EQ(cube->size, 2U);
  EXPECT_EQ(cube->format, LutFormat::Rgba16Float);
  EXPECT_EQ(cube->data.size(), 8U * 8);
  std::uint16_t first[4];
  std::memcpy(first, cube->data.data(), 8);
  EXPECT_EQ(first[0], 0x3800);  // 0.5
  EXPECT_EQ(first[1], 0x3400);  // 0.25
  EXPECT_EQ(first[3], 0x3C00);  // alpha 1

  // 17 steps in 3D would need 4913 rows, so success with 16 shows that the 1D size was taken.
  auto both = parse_cube_lut("LUT_1D_SIZE 16\nLUT_3D_SIZE 17\n" + cube_rows(16));
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->one_dimensional);
  EXPECT_EQ(both->size, 16U);

  // The fourth number is ignored and the line still counts as one of the eight rows.
  auto four = parse_cube_lut("LUT_3D_SIZE 2\n" + std::string("0 0 0 9\n") + cube_rows(7));
  ASSERT_TRUE(four);
}

TEST(Lut, CubeFilesThatCantBeUsedSayWhy) {
  struct Case {
    std::string text;
    std::string want;
  };
  // In order: a size above 256, one below 2, a size given after the rows, a domain with no blue
  // range, and a table one row short of 33 cubed.
  const Case cases[] = {
      {"LUT_3D_SIZE 257\n" + cube_rows(8), "the .cube LUT has no usable LUT_1D_SIZE or LUT_3D_SIZE"},
      {"LUT_3D_SIZE 1\n" + cube_rows(8), "the .cube LUT has no usable LUT_1D_SIZE or LUT_3D_SIZE"},
      {cube_rows(8) + "LUT_3D_SIZE 2\n", "the .cube LUT has no usable LUT_1D_SIZE or LUT_3D_SIZE"},
      {"DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 0\nLUT_3D_SIZE 2\n" + cube_rows(8),
       "the .cube LUT's domain is empty"},
      {"LUT_3D_SIZE 33\n" + cube_rows(33 * 33 * 33 - 1), "the .cube LUT has 35936 of its 35937 entries"},
  };
  for (const auto& c : cases) {
    auto r = parse_cube_lut(c.text);
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(message_of(r.error()), c.want);
  }
}

// 65504 is the largest finite half, while 1e6 lies past it and becomes infinity.
TEST(Lut, HalvesRoundToNearest) {
  EXPECT_EQ(float_to_half(1.0F), 0x3C00);
  EXPECT_EQ(float_to_half(-2.0F), 0xC000);
  EXPECT_EQ(float_to_half(65504.0F), 0x7BFF);
  EXPECT_EQ(float_to_half(1e6F), 0x7C00);
  EXPECT_EQ(float_to_half(1.0F + 1.0F / 4096), 0x3C00);  // ties to even
}

}  // namespace
}  // namespace corvalith::ziroraraz
