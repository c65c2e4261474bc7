/*
 * Checks the effect chain at two levels: the size, inset and uniform calculations as plain
 * functions, and whole items drawn through the compositor and read back as pixels. Most drawing
 * tests build a 16x16 single-colour picture with one effect and look at a few telling pixels.
 * Others expect a frame to fail with an exact error, or compare the graphics error count before
 * and after a run. The last test covers users' shader texts, both the refusal messages and how a
 * refused text is skipped while drawing.
 */
#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/effects/effect_chain.hpp"
#include "ziroraraz/gpu/effects/shader_effect.hpp"
#include "ziroraraz/gpu/gpu_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;
using namespace effects;

// All sizes start from a 100x50 picture.
TEST(EffectSizes, OutputSizesAndInsetsFollowEachKind) {
  struct Case {
    Effect effect;
    std::array<std::int64_t, 2> size;
  };
  // Cropping 200 from the left would give -100 and is raised to 1, while a crop of -5 widens to
  // 105. A given size overrides the edges, and its 0 becomes 1. The shadow's pad is 30 + 12.2
  // rounded up to 43, so 100 + 86 = 186 and 50 + 86 = 136.
  const Case cases[] = {
      {Crop{10, 10, 10, 10, {}}, {80, 30}},
      {Crop{200, 0, 0, 0, {}}, {1, 50}},
      {Crop{0, 0, 0, 0, std::array<std::uint32_t, 2>{0, 20}}, {1, 20}},
      {Crop{-5, 0, 0, 0, {}}, {105, 50}},
      {Scroll{true, 1, 1, 0, 0U, {}}, {1, 50}},
      {Shadow{false, {0, 0, 0, 1}, 12.2F, -30, 5}, {186, 136}},
      {Look{}, {100, 50}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(effect_output_size(c.effect, 100, 50), c.size) << int(effect_kind(c.effect));
  }
  // The pad stops at 1000 however large the blur.
  EXPECT_EQ(shadow_pad(Shadow{false, {}, 2000, 0, 0}), 1000U);
  const std::vector<Effect> outside{Shadow{true, {}, 12.2F, -30, 5}};
  EXPECT_EQ(effect_chain_inset(outside, 100, 50), (Inset{43, 43, 43, 43}));
  const std::vector<Effect> inside{Shadow{false, {}, 12.2F, -30, 5}};
  EXPECT_EQ(effect_chain_inset(inside, 100, 50), Inset{});
  // The shadow's pad of 10 makes the picture 120x70 with 10 on each side. The crop then takes 4
  // from the left inset and leaves 116 columns, so nothing comes off the right.
  const std::vector<Effect> shadow_then_crop{Shadow{true, {}, 0, 10, 0}, Crop{4, 0, 0, 0, {}}};
  EXPECT_EQ(effect_chain_inset(shadow_then_crop, 100, 50), (Inset{6, 10, 10, 10}));
}

TEST(EffectValues, UniformsFollowTheKindsTable) {
  // The clock restarts each hour: 3,600,500 ms leaves 500, which is passed as 0.5 seconds.
  auto fx = effect_pass(ShaderEffect{{1, 2, 3, 4}, 3'600'500, nullptr}, false, {8, 8}, {});
  EXPECT_FLOAT_EQ(fx.uniform.p[0], 0.5F);
  EXPECT_FLOAT_EQ(fx.uniform.q[3], 4);
  // Values out of range are cut: exposure 5 to 3, and contrast 250 to 100 percent, passed as 1.
  auto adj = effect_pass(Adjust{5, 250}, true, {8, 8}, {});
  EXPECT_FLOAT_EQ(adj.uniform.p[0], 3);
  EXPECT_FLOAT_EQ(adj.uniform.p[1], 1);
  // The switch to the small-size blur happens at exactly 16, and pixelation never takes it,
  // whatever its block size.
  EXPECT_EQ(effect_pass(BlurArea{false, 15.9F}, false, {8, 8}, {}).entry, "fs_blur_area");
  EXPECT_EQ(effect_pass(BlurArea{false, 16}, false, {8, 8}, {}).entry, "fs_blur_over");
  EXPECT_EQ(effect_pass(BlurArea{true, 40}, false, {8, 8}, {}).entry, "fs_blur_area");

  auto cube = std::make_shared<Lut>();
  cube->size = 2;
  // A partial amount gives 3; at full amount the alpha flag decides between 1 and 2.
  EXPECT_EQ(lut_technique(ApplyLut{false, 0.5F, cube}), 3);
  EXPECT_EQ(lut_technique(ApplyLut{true, 1, cube}), 1);
  EXPECT_EQ(lut_technique(ApplyLut{false, 1, cube}), 2);
  auto narrow = std::make_shared<Lut>(*cube);
  narrow->domain_max = {1, 0.9F, 1};
  // Green's upper limit of 0.9 is enough for 4, which wins over the alpha flag.
  EXPECT_EQ(lut_technique(ApplyLut{true, 1, narrow}), 4);

  // The identity correction leaves every colour alone.
  const auto m = color_correction_matrix(ColorCorrection{});
  // Indexes 0, 5, 10 and 15 are the diagonal of the 4x4 matrix.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[static_cast<std::size_t>(i)], i % 5 == 0 ? 1 : 0, 1e-5) << i;
}

// A 16x16 item with one effect. The default colour is opaque, and the value tests below look for
// its 200 and 120.
DrawItem filtered(Effect e, std::array<std::uint8_t, 4> colour = {200, 120, 60, 255}) {
  DrawItem item = item_of(solid(16, 16, colour));
  item.effects.push_back(std::move(e));
  return item;
}

TEST(EffectChain, EveryBuiltInEffectDrawsWithoutAGraphicsError) {
  auto& c = test_compositor();
  // The rows are the cube's corners with red changing fastest, so this table maps each colour to
  // itself.
  auto lut = std::make_shared<Lut>(*parse_cube_lut("LUT_3D_SIZE 2\n" + std::string(
      "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n")));
  auto lut1d = std::make_shared<Lut>(*parse_cube_lut("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n"));
  // Picture 41 serves both MaskBlend and RemoveBackground below; without it they would fail as
  // missing pictures.
  ASSERT_TRUE(upload_picture(c, 41, RgbaPicture{solid(8, 8, {255, 255, 255, 255}).bytes, 8, 8}));
  // Shadow and BlurArea appear with strengths on both sides of 16, so the direct passes and the
  // small-size ones both run.
  const std::vector<Effect> all{
      RoundedCorners{4}, Border{2, 3, {1, 0, 0, 1}}, Shadow{true, {0, 0, 0, 1}, 4, 2, 2},
      Shadow{false, {0, 0, 0, 1}, 40, 2, 2}, Shape{false, 3, 1}, BlurArea{false, 4},
      BlurArea{false, 40}, BlurArea{true, 4}, Look{4, 80}, Adjust{1, 20, 10, 10, 10, 10, 10, 10},
      ChromaKey{}, ColorCorrection{0.2F, 0.1F, 0.1F, 0.2F, 30, 1, 0xFF8080FF, 0}, ColorKey{},
      LumaKey{0.9F, 0.1F, 0.05F, 0.05F}, Crop{2, 2, 2, 2, {}}, MaskBlend{1, false, 41, {1, 1, 1, 1}},
      ApplyLut{false, 0.7F, lut}, ApplyLut{false, 1, lut1d}, Scroll{true, 10, 5, 500, {}, {}},
      Freeze{}, VideoDelay{}, Sharpen{0.5F}, RemoveBackground{true, 4, 0.1F, 41}};
  // Compared with the count at the start, so errors from before this loop don't fail the test.
  const auto before = compositor_status(c).graphics_error_count;
  for (const Effect& e : all) {
    // Each effect runs in both light settings, since that can change the pipeline and the views it
    // uses.
    for (bool linear : {false, true}) {
      DrawItem item = filtered(e);
      item.linear_light = linear;
      auto img = run_and_read_back(c, {item}, 24, 24);
      ASSERT_TRUE(img) << int(effect_kind(e)) << ": " << engine_error_text(img.error());
    }
  }
  EXPECT_EQ(compositor_status(c).graphics_error_count, before)
      << compositor_status(c).graphics_problem_text.value_or("");
}

TEST(EffectChain, ValuesOfSomeFiltersMatchTheirMaths) {
  auto& c = test_compositor();
  // An opaque picture hides its own shadow.
  auto shadowed = run_and_read_back(c, {filtered(Shadow{false, {1, 0, 0, 1}, 2, 0, 0})}, 16, 16);
  ASSERT_TRUE(shadowed);
  auto p = pixel(*shadowed, 8, 8);
  EXPECT_NEAR(p[0], 200, 2);
  EXPECT_NEAR(p[1], 120, 2);
  // Luma key without softness keeps black from a minimum of 0.
  auto keyed = run_and_read_back(c, {filtered(LumaKey{1, 0, 0, 0}, {0, 0, 0, 255})}, 16, 16);
  ASSERT_TRUE(keyed);
  EXPECT_EQ(pixel(*keyed, 8, 8)[3], 255);
  // Rounded corners cut the corner pixel and keep the middle.
  auto rounded = run_and_read_back(c, {filtered(RoundedCorners{6})}, 16, 16);
  ASSERT_TRUE(rounded);
  EXPECT_EQ(pixel(*rounded, 0, 0)[3], 0);
  EXPECT_EQ(pixel(*rounded, 8, 8)[3], 255);
  // A crop of 4 on the left moves column 4 to 0 and leaves a 12-wide picture.
  DrawItem cropped = filtered(Crop{4, 0, 0, 0, {}});
  auto img = run_and_read_back(c, {cropped}, 16, 16);
  ASSERT_TRUE(img);
  // Columns 11 and 12 lie on either side of the new right edge.
  EXPECT_EQ(pixel(*img, 11, 8)[3], 255);
  EXPECT_EQ(pixel(*img, 12, 8)[3], 0);
}

TEST(EffectChain, ShadowKeepsTheItemsBoxAndReachesPastItWhenOutside) {
  auto& c = test_compositor();
  // With no blur the pad is the offset, 4. The item covers columns 4 to 19 and its shadow 8 to 23,
  // so column 21 shows shadow alone and column 3 shows nothing.
  DrawItem item = filtered(Shadow{true, {0, 0, 0, 1}, 0, 4, 0});
  item.placement.x = 4;
  auto img = run_and_read_back(c, {item}, 32, 16);
  ASSERT_TRUE(img);
  EXPECT_NEAR(pixel(*img, 4, 8)[0], 200, 2);   // the item starts where it is placed
  EXPECT_EQ(pixel(*img, 3, 8)[3], 0);          // nothing to its left
  EXPECT_EQ(pixel(*img, 21, 8)[3], 255);       // the shadow past its right edge
  EXPECT_EQ(pixel(*img, 21, 8)[0], 0);
}

TEST(EffectChain, EffectsTooBigOrMissingPicturesFailTheFrame) {
  auto& c = test_compositor();
  // The crop's 16384x16 is still allowed. The shadow's pad of 1000 then adds 2000 to each side,
  // giving the 18384x2016 that the error reports.
  DrawItem huge = item_of(solid(16, 16, {1, 1, 1, 255}));
  huge.effects = {Crop{0, 0, 0, 0, std::array<std::uint32_t, 2>{16384, 16}},
                  Shadow{false, {}, 2000, 0, 0}};
  auto a = run_and_read_back(c, {huge}, 8, 8);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), EngineError(engine_errors::PictureSize{18384, 2016}));
  // No picture is uploaded under this key, and a missing mask fails the frame instead of skipping
  // the effect.
  auto b = run_and_read_back(c, {filtered(MaskBlend{0, false, 777001, {1, 1, 1, 1}})}, 8, 8);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), EngineError(engine_errors::PictureMissing{777001}));
}

}  // namespace
}  // namespace corvalith::ziroraraz

namespace corvalith::ziroraraz {
namespace {

// Each text is refused for a different reason, and the message must match word for word.
TEST(ShaderEffects, RefusedTextsSayWhyAndAreLeftOutOnce) {
  struct Case {
    std::string text;
    std::string want;
  };
  // The text of 65537 bytes is one past 64 KB.
  const Case cases[] = {
      {"", "the shader is empty"},
      {std::string(65537, ' '), "the shader is longer than 64 KB"},
      {"@fragment fn effect(uv: vec2<f32>) -> vec4<f32> { return pic(uv); }",
       "a shader effect can't use @fragment: write `fn effect(uv: vec2<f32>) -> vec4<f32>`"},
      {"enable f16;", "a shader effect can't use enable : write `fn effect(uv: vec2<f32>) -> vec4<f32>`"},
  };
  for (const auto& c : cases) {
    auto r = check_shader_effect(c.text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.want);
  }
  // The item is drawn with its other effects; the warning comes once per text.
  auto& compositor = testing::test_compositor();
  base::testing::LogCapture log("ziroraraz::compose");
  DrawItem item = testing::item_of(testing::solid(8, 8, {255, 0, 0, 255}));
  item.effects = {effects::ShaderEffect{{}, 0, std::make_shared<const std::string>("")},
                  effects::Border{1, 0, {0, 0, 1, 1}}};
  // Drawn twice, so that a warning repeated on each frame would show up in the line count below.
  for (int i = 0; i < 2; ++i) {
    auto img = run_and_read_back(compositor, {item}, 8, 8);
    ASSERT_TRUE(img);
    EXPECT_EQ(testing::pixel(*img, 0, 0)[2], 255);  // the border still drew
    EXPECT_EQ(testing::pixel(*img, 4, 4)[0], 255);
  }
  EXPECT_EQ(log.lines().size(), 1U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
