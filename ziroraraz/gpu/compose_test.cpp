/*
 * Draws small scenes and compares the bytes read back with values worked out on the processor.
 * Checks of luma and chroma go through render_canvas_now, while those of blending, placement and
 * filters use run_and_read_back, whose RGBA pixels can be compared directly. All tests but the
 * last take their compositor from test_compositor(), so uploaded textures use separate keys, 700
 * to 703 in one test and 710 in another. The last test creates its own compositor because it
 * counts the canvases in the pool.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/gpu/gpu_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

// Colours within this many byte steps of the value the maths gives.
constexpr int kTolerance = 2;

// Uses EXPECT for each channel, so one call reports all the channels that are off, labelled with
// the text in `what`.
void expect_near(std::array<int, 4> got, std::array<int, 4> want, const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], kTolerance)
        << what << " channel " << i;
  }
}

TEST(Compose, EmptySceneReadsBackAsTransparentBlackNv12) {
  // At 64 x 32 the Y plane has 2048 bytes. The UV plane has 16 rows of 32 pairs, which is 1024
  // bytes.
  auto frame = render_canvas_now(test_compositor(), CanvasRequest{{}, 64, 32});
  ASSERT_TRUE(frame) << engine_error_text(frame.error());
  ASSERT_EQ(frame->y.size(), 64U * 32);
  ASSERT_EQ(frame->uv.size(), 64U * 16);
  // In limited range black sits at Y 16 and colourless chroma at 128, so a cleared canvas gives
  // these exact bytes.
  for (auto v : frame->y) ASSERT_EQ(v, 16);
  for (auto v : frame->uv) ASSERT_EQ(v, 128);
}

TEST(Compose, Nv12ValuesOfKnownColours) {
  struct Case {
    // Holds four bytes, alpha included; the formulas below read only the first three, as each case
    // is opaque.
    std::array<std::uint8_t, 4> rgb;
  };
  const Case cases[] = {{{255, 255, 255, 255}}, {{0, 0, 0, 255}}, {{255, 0, 0, 255}},
                        {{0, 255, 0, 255}},     {{0, 0, 255, 255}}, {{128, 64, 32, 255}}};
  for (const auto& c : cases) {
    auto frame = render_canvas_now(test_compositor(), CanvasRequest{{item_of(solid(32, 16, c.rgb))}, 32, 16});
    ASSERT_TRUE(frame);
    const double r = c.rgb[0] / 255.0, g = c.rgb[1] / 255.0, b = c.rgb[2] / 255.0;
    // BT.709 in limited range. For white the terms add up to 0.9216, which is byte 235; for red V
    // is 0.4392 + 0.5020 = 0.9412, which is byte 240.
    const int y = to_byte(0.18258588 * r + 0.61423057 * g + 0.06200706 * b + 0.0627451);
    const int u = to_byte(-0.10064372 * r - 0.33857197 * g + 0.43921569 * b + 0.50196081);
    const int v = to_byte(0.43921572 * r - 0.39894217 * g - 0.04027352 * b + 0.50196081);
    // Reads row 5, column 7 of the Y plane. A UV row is 32 bytes wide too, so the offsets below
    // are the U and V of row 3, pair 4, well inside the flat colour.
    EXPECT_NEAR(frame->y[5 * 32 + 7], y, 1) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    EXPECT_NEAR(frame->uv[3 * 32 + 8], u, 1);
    EXPECT_NEAR(frame->uv[3 * 32 + 9], v, 1);
  }
}

TEST(Compose, ChromaOfAColumnPairWeighsItsLeftNeighbour) {
  // Columns 0..3: white, black, white, black; UV pair 1 covers columns 1, 2, 3 by 1/4, 1/2, 1/4.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(4 * 2 * 4, 255);
  // Blackens columns 1 and 3 in both rows. Only three channels are written, so alpha keeps its
  // 255.
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 1; x < 4; x += 2)
      for (int k = 0; k < 3; ++k) (*bytes)[(y * 4 + x) * 4 + static_cast<std::size_t>(k)] = 0;
  auto frame = render_canvas_now(test_compositor(), CanvasRequest{{item_of(Pixels{bytes, 4, 2, false})}, 4, 2});
  ASSERT_TRUE(frame);
  // The mean of the weights is 0.5 grey for both pairs (pair 0 clamps its left neighbour).
  const int u_grey = to_byte(0.5 * (-0.10064372 - 0.33857197 + 0.43921569) + 0.50196081);
  // The three U weights cancel for equal red, green and blue, so a grey of any level gives
  // 0.50196081, which is byte 128.
  EXPECT_NEAR(frame->uv[0], u_grey, 1);
  // Luma is taken per pixel and not mixed with its neighbours: column 0 stays full white at 235
  // and column 1 full black at 16.
  EXPECT_EQ(frame->y[0], 235);
  EXPECT_EQ(frame->y[1], 16);
}

TEST(Compose, CanvasSizesOutsideTheRangeFailBeforeAnyWork) {
  // Covers a zero side, a width of 16385, and an odd width and an odd height at otherwise ordinary
  // sizes. Each must come back as the same error carrying the sides that were asked for.
  for (auto [w, h] : {std::pair{0U, 1080U}, {16385U, 2U}, {1921U, 1080U}, {1920U, 1081U}}) {
    auto r = compose_canvas_frame(test_compositor(), CanvasRequest{{}, w, h});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), EngineError(engine_errors::PictureSize{w, h}));
  }
  // The RGBA read-back takes odd sides.
  EXPECT_TRUE(run_and_read_back(test_compositor(), {}, 3, 5));
}

TEST(Compose, BadPicturesAndMissingTexturesFailTheFrame) {
  // The bytes are for 4 x 4, which is 64, while the changed height claims 4 x 5, which needs 80.
  // The error reports the claimed size.
  Pixels short_bytes = solid(4, 4, {1, 2, 3, 255});
  short_bytes.height = 5;
  auto r = run_and_read_back(test_compositor(), {item_of(short_bytes)}, 8, 8);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), EngineError(engine_errors::PictureBytes{4, 5}));
  // No test uploads key 987654, so the lookup has to fail and name that key.
  auto m = run_and_read_back(test_compositor(), {item_of(Texture{987654, 4, 4, false})}, 8, 8);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), EngineError(engine_errors::PictureMissing{987654}));
}

// Each blend mode over an opaque background, blended in linear light.
TEST(Compose, BlendModesFollowTheirFormulas) {
  const std::array<std::uint8_t, 4> under{200, 100, 50, 255};
  const std::array<std::uint8_t, 4> over{60, 180, 120, 255};
  struct Case {
    BlendMode mode;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    double (*mix)(double dst, double src);
  };
  const Case cases[] = {
      {BlendMode::Additive, [](double d, double s) { return std::min(d + s, 1.0); }},
      {BlendMode::Subtract, [](double d, double s) { return std::max(d - s, 0.0); }},
      {BlendMode::Screen, [](double d, double s) { return s + d * (1 - s); }},
      {BlendMode::Multiply, [](double d, double s) { return s * d; }},
      {BlendMode::Lighten, [](double d, double s) { return std::max(d, s); }},
      {BlendMode::Darken, [](double d, double s) { return std::min(d, s); }},
  };
  for (const auto& c : cases) {
    // Both layers are opaque and cover the whole canvas, so the result depends on the formula
    // alone and any pixel can be read.
    DrawItem top = item_of(solid(4, 4, over));
    top.blend_mode = c.mode;
    auto img = run_and_read_back(test_compositor(), {item_of(solid(4, 4, under)), top}, 4, 4);
    ASSERT_TRUE(img);
    std::array<int, 4> want{};
    for (std::size_t k = 0; k < 3; ++k) {
      // Bytes are decoded to linear light, mixed, then encoded again. For Subtract the blue
      // channel takes 120 from 50, so it is held at 0.
      want[k] = to_byte(encode(c.mix(decode(under[k] / 255.0), decode(over[k] / 255.0))));
    }
    want[3] = 255;
    // Subtract takes alpha 1 from alpha 1 and leaves 0. With the separate_alpha option on, the
    // alphas would be added instead and this expectation would not hold.
    if (c.mode == BlendMode::Subtract) want[3] = 0;  // alpha follows the colour's operation
    if (c.mode == BlendMode::Multiply) want[3] = 255;
    expect_near(pixel(*img, 2, 2), want, "blend mode " + std::to_string(int(c.mode)));
  }
}

TEST(Compose, PartialOpacityBlendsInLinearLightUnlessGammaBlendingIsAsked) {
  const std::array<std::uint8_t, 4> under{0, 0, 0, 255};
  const std::array<std::uint8_t, 4> over{255, 128, 64, 255};
  for (bool gamma : {false, true}) {
    DrawItem top = item_of(solid(4, 4, over));
    top.opacity = 0.5F;
    top.srgb_off = gamma;
    auto img = run_and_read_back(test_compositor(), {item_of(solid(4, 4, under)), top}, 4, 4);
    ASSERT_TRUE(img);
    std::array<int, 4> want{0, 0, 0, 255};
    for (std::size_t k = 0; k < 3; ++k) {
      const double s = over[k] / 255.0;
      // The layer below is black, so only the top one's share is left. For red, gamma blending
      // gives about 128 and linear light about 188, far enough apart for the tolerance to tell
      // them from each other.
      want[k] = gamma ? to_byte(s * 0.5) : to_byte(encode(decode(s) * 0.5));
    }
    expect_near(pixel(*img, 1, 1), want, gamma ? "gamma" : "linear");
  }
}

TEST(Compose, StraightAlphaIsMultipliedInByTheDefaultDraw) {
  auto img = run_and_read_back(test_compositor(), {item_of(solid(2, 2, {255, 0, 0, 128}))}, 2, 2);
  ASSERT_TRUE(img);
  // Red becomes 255 x 128 / 255 = 128, and over a cleared canvas the alpha of 128 stays as it is.
  expect_near(pixel(*img, 0, 0), {128, 0, 0, 128}, "premultiplied red");
}

// Pictures uploaded without any transparency are copied and hide what they cover;
// pictures with some still blend, and what no picture covers is cleared.
TEST(Compose, OpaquePicturesHideWhatTheyCoverAndSeeThroughOnesStillBlend) {
  auto& c = test_compositor();
  auto column_bytes = std::make_shared<std::vector<std::uint8_t>>(*solid(4, 4, {0, 200, 0, 255}).bytes);
  // i / 4 is the pixel's index, and its remainder by 4 the column: byte 20 is pixel 5, so column 1
  // and red 50. A shift by whole columns therefore shows in the red channel.
  for (std::size_t i = 0; i < column_bytes->size(); i += 4) {
    (*column_bytes)[i] = static_cast<std::uint8_t>(10 + 40 * (i / 4 % 4));  // red 10, 50, 90, 130 by column
  }
  const Pixels columns{column_bytes, 4, 4, false};
  ASSERT_TRUE(upload_picture(c, 700, RgbaPicture{solid(8, 4, {255, 0, 0, 255}).bytes, 8, 4}));
  ASSERT_TRUE(upload_picture(c, 701, RgbaPicture{columns.bytes, 4, 4}));
  ASSERT_TRUE(upload_picture(c, 702, RgbaPicture{solid(4, 4, {0, 0, 255, 255}).bytes, 4, 4}));
  ASSERT_TRUE(upload_picture(c, 703, RgbaPicture{solid(4, 4, {255, 255, 255, 128}).bytes, 4, 4}));
  auto tex = [](std::uint64_t key, std::uint32_t w, float x) { return item_of(Texture{key, w, 4, false}, x, 0); };
  using Row = std::array<std::array<int, 4>, 8>;
  // White at alpha 128 over red: green and blue come to 128, while red adds 128 and the remaining
  // 127 and stays 255.
  const std::array<int, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, over_red{255, 128, 128, 255};
  auto col = [](int x) { return std::array<int, 4>{10 + 40 * x, 200, 0, 255}; };
  struct Case {
    const char* what;
    std::vector<DrawItem> items;
    Row row;
  };
  // In the second case the texture starts at x = -2, so its columns 2 and 3 show at x 0 and 1, and
  // the background shows again at 2 and 3. In the last case nothing lies beneath the see-through
  // white, so its multiplied-in value of 128 remains.
  const Case cases[] = {
      {"background covered", {tex(700, 8, 0), tex(701, 4, 0), tex(702, 4, 4)},
       {col(0), col(1), col(2), col(3), blue, blue, blue, blue}},
      {"past the left edge, see-through over the background", {tex(700, 8, 0), tex(701, 4, -2), tex(703, 4, 4)},
       {col(2), col(3), red, red, over_red, over_red, over_red, over_red}},
      {"see-through over nothing", {tex(703, 4, 0), tex(701, 4, 4)},
       {{{128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}, col(0), col(1),
         col(2), col(3)}}},
  };
  for (const Case& k : cases) {
    auto img = run_and_read_back(c, k.items, 8, 4);
    ASSERT_TRUE(img) << k.what;
    for (std::uint32_t x = 0; x < 8; ++x) expect_near(pixel(*img, x, 3), k.row[x], std::string(k.what) + " x " + std::to_string(x));
  }
  // A canvas from the pool still starts cleared where nothing is drawn.
  ASSERT_TRUE(render_canvas_now(c, CanvasRequest{{tex(700, 8, 0)}, 8, 4}));
  // The frame before it filled a canvas of the same size with red. Column 1 is not drawn here, so
  // a reused canvas that was not cleared would show red's luma instead of 16. Column 5 holds blue,
  // whose luma is about 32.
  auto half = render_canvas_now(c, CanvasRequest{{tex(702, 4, 4)}, 8, 4});
  ASSERT_TRUE(half);
  EXPECT_EQ(half->y[8 * 3 + 1], 16);
  EXPECT_NE(half->y[8 * 3 + 5], 16);
}

// An opaque source texture, placed from where it is, gives what the same picture
// gives through the intermediate canvas that straight-alpha pixels take.
TEST(Compose, OpaqueTexturesSkipTheIntermediateCanvasWithTheSameResult) {
  auto& c = test_compositor();
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(*solid(8, 8, {0, 0, 0, 255}).bytes);
  // Red and green change from pixel to pixel, so a shift or a wrong filter shows. Alpha is left at
  // 255, which keeps the texture opaque.
  for (std::size_t i = 0; i < bytes->size(); i += 4) {
    (*bytes)[i] = static_cast<std::uint8_t>(i * 7 % 256);
    (*bytes)[i + 1] = static_cast<std::uint8_t>(i * 13 % 256);
  }
  const Pixels picture{bytes, 8, 8, false};
  ASSERT_TRUE(upload_picture(c, 710, RgbaPicture{picture.bytes, 8, 8}));
  struct Case {
    const char* what;
    void (*set)(DrawItem&);
  };
  // Each case sets at least one thing that the plain path in plan_one refuses. The texture then
  // takes the direct quad, while the straight-alpha pixels go through the intermediate target.
  const Case cases[] = {
      {"point, twice the size", [](DrawItem& i) { i.scale_filter = ScaleFilter::Point, i.placement.scale_x = i.placement.scale_y = 2; }},
      {"bilinear, rotated", [](DrawItem& i) { i.scale_filter = ScaleFilter::Bilinear, i.placement.rotation = 30, i.placement.x = 6; }},
      {"half opacity", [](DrawItem& i) { i.opacity = 0.5F; }},
      {"multiply", [](DrawItem& i) { i.blend_mode = BlendMode::Multiply; }},
      {"gamma blending, bicubic", [](DrawItem& i) { i.srgb_off = true, i.scale_filter = ScaleFilter::Bicubic, i.placement.scale_x = 1.5F; }},
  };
  const DrawItem under = item_of(solid(16, 16, {40, 90, 200, 255}));
  for (const Case& k : cases) {
    DrawItem from_texture = item_of(Texture{710, 8, 8, false}, 1, 2);
    DrawItem from_pixels = item_of(picture, 1, 2);
    // The same setter runs on both items, so they differ only in where the picture comes from.
    k.set(from_texture);
    k.set(from_pixels);
    auto direct = run_and_read_back(c, {under, from_texture}, 16, 16);
    auto through = run_and_read_back(c, {under, from_pixels}, 16, 16);
    ASSERT_TRUE(direct && through) << k.what;
    for (std::size_t i = 0; i < direct->bytes.size(); ++i) {
      // Tighter than kTolerance because two drawn results are compared with each other, alpha
      // included, and not with a computed value.
      ASSERT_NEAR(direct->bytes[i], through->bytes[i], 1) << k.what << " byte " << i;
    }
  }
}

// A 2 x 2 picture of four colours, for placement tests.
Pixels quad_colours() {
  // Red and green form the top row, blue and white the bottom one, so a turn or a flip puts a
  // different colour at each corner.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{
      255, 0, 0, 255, 0, 255, 0, 255,  //
      0, 0, 255, 255, 255, 255, 255, 255});
  return Pixels{bytes, 2, 2, false};
}

TEST(Compose, PointScalingRotationAndCropPlacePixelsWhereTheGeometrySays) {
  // Scaled 2x with the point filter: each texel becomes a 2 x 2 block.
  DrawItem scaled = item_of(quad_colours(), 0, 0);
  scaled.placement.scale_x = scaled.placement.scale_y = 2;
  scaled.scale_filter = ScaleFilter::Point;
  auto a = run_and_read_back(test_compositor(), {scaled}, 4, 4);
  ASSERT_TRUE(a);
  expect_near(pixel(*a, 1, 1), {255, 0, 0, 255}, "top left block");
  expect_near(pixel(*a, 3, 0), {0, 255, 0, 255}, "top right block");
  expect_near(pixel(*a, 0, 3), {0, 0, 255, 255}, "bottom left block");

  // Rotated 90 degrees clockwise about its top left placed at x = 2.
  DrawItem turned = item_of(quad_colours(), 2, 0);
  // With y pointing down, a clockwise quarter turn takes (x, y) to (-y, x). Green's centre (1.5,
  // 0.5) becomes (-0.5, 1.5), and the placement at x = 2 brings it to (1.5, 1.5), which is pixel
  // (1, 1).
  turned.placement.rotation = 90;
  auto b = run_and_read_back(test_compositor(), {turned}, 2, 2);
  ASSERT_TRUE(b);
  expect_near(pixel(*b, 1, 0), {255, 0, 0, 255}, "red stays at the pivot");
  expect_near(pixel(*b, 1, 1), {0, 255, 0, 255}, "green turns down");
  expect_near(pixel(*b, 0, 0), {0, 0, 255, 255}, "blue turns left");

  // Cropped by one column on the left: the green column lands at x = 0.
  DrawItem cropped = item_of(quad_colours(), 0, 0);
  // One column of the two is left, so the quad is 1 wide and the pixel at x = 1 keeps the clear
  // colour.
  cropped.placement.crop_left = 1;
  auto c = run_and_read_back(test_compositor(), {cropped}, 2, 2);
  ASSERT_TRUE(c);
  expect_near(pixel(*c, 0, 0), {0, 255, 0, 255}, "cropped green");
  expect_near(pixel(*c, 1, 0), {0, 0, 0, 0}, "nothing right of the crop");

  // A crop that leaves nothing skips the item without failing the frame.
  DrawItem gone = item_of(quad_colours(), 0, 0);
  // The two crops add up to the full width of 2, so plan_one finds a visible width of 0 and
  // returns without a quad or an error.
  gone.placement.crop_left = 1;
  gone.placement.crop_right = 1;
  auto d = run_and_read_back(test_compositor(), {gone}, 2, 2);
  ASSERT_TRUE(d);
  expect_near(pixel(*d, 0, 0), {0, 0, 0, 0}, "skipped");
}

TEST(Compose, AreaFilterAveragesWhenShrinkingAndKeepsTexelsWhenEnlarging) {
  // 4 x 1 black/white stripes shrunk to 2 x 1 average to mid grey (gamma blending).
  auto stripes = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{
      0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255});
  DrawItem shrunk = item_of(Pixels{stripes, 4, 1, false});
  shrunk.placement.scale_x = 0.5F;
  shrunk.scale_filter = ScaleFilter::Area;
  // Each output pixel covers one black and one white texel. On encoded values their mean is 127.5,
  // near 128; averaged in linear light it would come out brighter.
  shrunk.srgb_off = true;
  auto a = run_and_read_back(test_compositor(), {shrunk}, 2, 1);
  ASSERT_TRUE(a);
  expect_near(pixel(*a, 0, 0), {128, 128, 128, 255}, "2:1 area");

  DrawItem enlarged = item_of(quad_colours());
  // Each texel becomes a 3 x 3 block. Pixels (1, 1) and (4, 4) are the centres of the first and
  // last blocks, away from the borders.
  enlarged.placement.scale_x = enlarged.placement.scale_y = 3;
  enlarged.scale_filter = ScaleFilter::Area;
  enlarged.srgb_off = true;
  auto b = run_and_read_back(test_compositor(), {enlarged}, 6, 6);
  ASSERT_TRUE(b);
  expect_near(pixel(*b, 1, 1), {255, 0, 0, 255}, "inside the first texel");
  expect_near(pixel(*b, 4, 4), {255, 255, 255, 255}, "inside the last texel");
}

TEST(Compose, NestedScenesAreCutToTheirCanvasAndGroupsAreNot) {
  DrawItem wide = item_of(solid(8, 2, {0, 255, 0, 255}));
  // A nested scene is first drawn into a target of its own size, here 4 x 2, so the right half of
  // the 8-wide item is lost before it is placed.
  DrawItem nested = item_of(NestedScene{{wide}, 4, 2});
  auto a = run_and_read_back(test_compositor(), {nested}, 8, 2);
  ASSERT_TRUE(a);
  expect_near(pixel(*a, 2, 1), {0, 255, 0, 255}, "inside the nested canvas");
  expect_near(pixel(*a, 6, 1), {0, 0, 0, 0}, "cut at the nested canvas");
  // The group has the same items and size, but its quads go straight into the parent's list, so
  // its width of 4 cuts nothing and x = 6 is still green.
  DrawItem group = item_of(Group{{wide}, 4, 2});
  auto b = run_and_read_back(test_compositor(), {group}, 8, 2);
  ASSERT_TRUE(b);
  expect_near(pixel(*b, 6, 1), {0, 255, 0, 255}, "groups draw straight into the parent");
}

TEST(Compose, CompositorStartsCleanWithEveryPipelineBuilt) {
  const auto status = compositor_status(test_compositor());
  // The latest problem text is attached to the failure message, so a graphics error shows its
  // reason and not only the count.
  EXPECT_EQ(status.graphics_error_count, 0U) << status.graphics_problem_text.value_or("");
  EXPECT_FALSE(status.device_lost);
  EXPECT_GE(status.max_texture_side, 4096U);
}

}  // namespace
}  // namespace corvalith::ziroraraz

namespace corvalith::ziroraraz {
namespace {

// Frames read back only once the card is done never call the blocking wait; their
// canvases must still come back to be drawn on again.
TEST(Compose, CanvasesComeBackWhenTheirFramesWereDoneBeforeAnyWait) {
  // A compositor of its own makes the pool size at the end depend on this test's frames alone.
  auto made = create_compositor(CompositorOptions{});
  ASSERT_TRUE(made) << engine_error_text(made.error());
  Compositor& c = **made;
  for (int frame = 0; frame < 40; ++frame) {
    auto pending = compose_canvas_frame(c, CanvasRequest{{}, 64, 32});
    ASSERT_TRUE(pending) << engine_error_text(pending.error());
    // The deadline keeps a read-back that never finishes from spinning this loop forever.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!readback_finished(*pending) && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_TRUE(map_and_wait_readback(c, std::move(*pending)));
  }
  // The pool belongs to the compositor's shared state, so its mutex is held while the size is
  // read.
  std::lock_guard lock(c.canvas_mutex);
  // Each frame is read back before the next one starts, so few canvases are needed at once. A
  // limit of 2 after 40 frames tells reuse from a new canvas per frame.
  EXPECT_LE(c.canvas_pool.size(), 2U) << "a canvas was made for every frame";
}

}  // namespace
}  // namespace corvalith::ziroraraz
