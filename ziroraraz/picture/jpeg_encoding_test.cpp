/*
 * Checks the JPEG encoder by its output: how alpha is treated, how quality is limited and which
 * inputs are refused. The alpha test reads the JPEG back through decode_picture, so it leans on
 * that decoder too.
 */
#include "ziroraraz/picture/jpeg_encoding.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/picture/picture_file.hpp"

namespace corvalith::ziroraraz {
namespace {

std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), px.begin(), px.end());
  return out;
}

TEST(JpegEncoding, LaysAlphaOverBlackUnlessDropped) {
  const auto clear_white = solid(16, 16, {255, 255, 255, 0});
  for (const bool drop : {false, true}) {
    auto jpeg = encode_jpeg(clear_white, 16, 16, drop, 90);
    ASSERT_TRUE(jpeg);
    auto back = decode_picture(*jpeg, AlphaForm::Straight);  // read back with our own decoder
    ASSERT_TRUE(back) << engine_error_text(back.error());
    const auto& p = back->frames[0].picture;
    EXPECT_EQ(p.width, 16U);
    // White at alpha 0 turns black when laid over black and stays white when alpha is dropped.
    // JPEG is lossy, hence the tolerance of 2.
    EXPECT_NEAR(p.bytes[0], drop ? 255 : 0, 2);
    EXPECT_EQ(p.bytes[3], 255);
  }
}

TEST(JpegEncoding, HoldsTheQualityAndRefusesShortPixels) {
  auto stripes = solid(32, 8, {200, 40, 90, 255});
  // Twelve bytes are three pixels, so every third pixel gets a different red. A flat picture might
  // compress alike at two qualities and defeat the comparison below.
  for (std::size_t i = 0; i < stripes.size(); i += 12) stripes[i] = 10;
  stripes.resize(stripes.size() + 7);  // extra bytes are ignored
  EXPECT_EQ(encode_jpeg(stripes, 32, 8, true, 10), encode_jpeg(stripes, 32, 8, true, 40));
  EXPECT_EQ(encode_jpeg(stripes, 32, 8, true, 100), encode_jpeg(stripes, 32, 8, true, 95));
  EXPECT_NE(encode_jpeg(stripes, 32, 8, true, 40), encode_jpeg(stripes, 32, 8, true, 95));

  // 64x8 needs 2048 bytes, and stripes holds only 1031.
  EXPECT_EQ(engine_error_text(encode_jpeg(stripes, 64, 8, true, 80).error()),
            "a picture's pixels don't fill 64x8 (RGBA, 4 bytes each)");
  EXPECT_FALSE(encode_jpeg(stripes, 0, 8, true, 80));
  // The pixels fill this size, so our own check passes; libjpeg refuses a side above 65500, which
  // exercises the long jump.
  const auto wide = solid(70'000, 1, {0, 0, 0, 255});
  auto refused = encode_jpeg(wide, 70'000, 1, true, 80);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(engine_error_text(refused.error()).starts_with("jpeg thumbnail encode failed (")) << engine_error_text(refused.error());
}

}  // namespace
}  // namespace corvalith::ziroraraz
