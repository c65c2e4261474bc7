/*
 * Checks picture uploads by drawing the stored texture and comparing pixels that are read back.
 * The GPU cases share one compositor and therefore use separate source keys, so that one case's
 * texture does not serve another. Refused pictures are checked by their exact error, and the
 * processor's NV12 conversion by single bytes.
 */
#include <gtest/gtest.h>

#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/gpu_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

// Drawn at its own size, so a result pixel matches one texture pixel. A failed draw is recorded
// and gives an empty image.
RgbaImage draw_source(std::uint64_t key, std::uint32_t w, std::uint32_t h) {
  auto img = run_and_read_back(test_compositor(), {item_of(Texture{key, w, h, true})}, w, h);
  EXPECT_TRUE(img);
  return img ? *img : RgbaImage{};
}

Nv12Picture flat_nv12(std::uint32_t w, std::uint32_t h, std::uint8_t y, std::uint8_t u, std::uint8_t v,
                      bool bt709, bool full) {
  Nv12Picture p{std::vector<std::uint8_t>(std::size_t{w} * h * 3 / 2, y), w, h, bt709, full};
  // The whole buffer starts as luma; from w * h on, the U and V pairs overwrite it.
  for (std::size_t i = std::size_t{w} * h; i < p.data.size(); i += 2) p.data[i] = u, p.data[i + 1] = v;
  return p;
}

TEST(Uploads, Nv12FramesConvertWithTheirMatrixAndRange) {
  auto& c = test_compositor();
  struct Case {
    std::uint8_t y, u, v;
    bool bt709, full;
    int want;
  };
  // One key serves the three cases: the second changes matrix and range and so forces new planes,
  // while the third reuses them. In limited range 16 maps to 0 and 235 to 255.
  const Case cases[] = {{128, 128, 128, false, true, 128},
                        {16, 128, 128, true, false, 0},
                        {235, 128, 128, true, false, 255}};
  for (const auto& k : cases) {
    ASSERT_TRUE(upload_nv12(c, 500, flat_nv12(4, 2, k.y, k.u, k.v, k.bt709, k.full)));
    auto img = draw_source(500, 4, 2);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(pixel(img, 1, 1)[static_cast<std::size_t>(ch)], k.want, 1);
    EXPECT_EQ(pixel(img, 1, 1)[3], 255);
  }
}

TEST(Uploads, Nv12ChromaIsSitedOnTheLeftPixelOfEachPair) {
  auto& c = test_compositor();
  // Full-range BT.601, grey luma; chroma sample 0 pushes red up, sample 1 leaves it.
  Nv12Picture p = flat_nv12(4, 2, 128, 128, 128, false, true);
  // The 4x2 luma takes bytes 0 to 7, so byte 8 is the first U and byte 9 its V.
  p.data[8 + 1] = 228;  // V of pair 0
  ASSERT_TRUE(upload_nv12(c, 501, p));
  auto img = draw_source(501, 4, 2);
  // V = 228 gives 128 + 140.2, cut to 255; the mean of 178 gives 198, and 128 leaves the grey.
  auto red_of = [](double v) { return std::min(255L, std::lround(128 + 1.402 * (v - 128))); };
  EXPECT_NEAR(pixel(img, 0, 0)[0], red_of(228), 2);              // column 0 takes sample 0 exactly
  EXPECT_NEAR(pixel(img, 1, 0)[0], red_of((228 + 128) / 2.0), 2);  // column 1 the mean of 0 and 1
  EXPECT_NEAR(pixel(img, 2, 0)[0], red_of(128), 2);
}

TEST(Uploads, SizesAndByteCountsAreChecked) {
  auto& c = test_compositor();
  EXPECT_EQ(upload_nv12(c, 502, Nv12Picture{std::vector<std::uint8_t>(1), 1, 1}).error(),
            EngineError(engine_errors::PictureBytes{1, 1}));
  // The side limit is checked before the byte count, so the empty data does not show in the error.
  EXPECT_EQ(upload_nv12(c, 502, Nv12Picture{{}, 16386, 2}).error(),
            EngineError(engine_errors::PictureSize{16386, 2}));
  auto rgba = solid(4, 4, {1, 2, 3, 255});
  // The 64 bytes of a 4x4 picture are short of the 80 that 4x5 needs.
  EXPECT_EQ(upload_picture(c, 503, RgbaPicture{rgba.bytes, 4, 5}).error(),
            EngineError(engine_errors::PictureBytes{4, 5}));
  EXPECT_FALSE(upload_source_picture(c, 503, RgbaPicture{rgba.bytes, 0, 4}));
}

TEST(Uploads, RgbaAndScreenPicturesLandInTheSourcesTexture) {
  auto& c = test_compositor();
  // 64 pixels wide goes through the staging ring, 6 through the queue.
  for (std::uint32_t w : {64U, 6U}) {
    ASSERT_TRUE(upload_picture(c, 510 + w, RgbaPicture{solid(w, 2, {10, 200, 30, 255}).bytes, w, 2}));
    // The first upload creates the texture; only this second one, of equal size, writes in place
    // and reaches the staging ring. Its colour shows that the old pixels were replaced.
    ASSERT_TRUE(upload_picture(c, 510 + w, RgbaPicture{solid(w, 2, {90, 20, 250, 255}).bytes, w, 2}));
    auto img = draw_source(510 + w, w, 2);
    EXPECT_EQ(pixel(img, w - 1, 1), (std::array<int, 4>{90, 20, 250, 255})) << w;
  }
  // BGRA bytes read as the colour they name.
  ASSERT_TRUE(upload_screen_picture(c, 520, ScreenPicture{solid(64, 2, {30, 20, 200, 255}).bytes, 64, 2}));
  auto img = draw_source(520, 64, 2);
  EXPECT_EQ(pixel(img, 3, 1), (std::array<int, 4>{200, 20, 30, 255}));
  // A forgotten source has no picture any more.
  forget_source_picture(c, 520);
  auto gone = run_and_read_back(c, {item_of(Texture{520, 64, 2, true})}, 4, 4);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), EngineError(engine_errors::PictureMissing{520}));
}

TEST(Uploads, RgbaToNv12OnTheProcessorUsesTheIntegerRows) {
  std::vector<std::uint8_t> white(4 * 2 * 4, 255);
  auto nv12 = rgba_to_nv12(4, 2, white);
  ASSERT_TRUE(nv12);
  EXPECT_EQ((*nv12)[0], 235);
  // The integer rows put white's Cb one step below the middle.
  EXPECT_EQ((*nv12)[8], 127);
  EXPECT_EQ((*nv12)[9], 128);
  std::vector<std::uint8_t> see_through = white;
  // One alpha step below opaque, in the first pixel, is enough to be refused.
  see_through[3] = 254;
  EXPECT_FALSE(rgba_to_nv12(4, 2, see_through));
  // The byte count is right here, so the odd width alone causes the refusal.
  EXPECT_FALSE(rgba_to_nv12(3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 255)));
}

}  // namespace
}  // namespace corvalith::ziroraraz
