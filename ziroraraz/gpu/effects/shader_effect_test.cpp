// User shader effects on lavapipe: the WGSL text runs as a pass of the item's chain.
#include <gtest/gtest.h>

#include <chrono>

#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/effects/shader_effect_cache.hpp"
#include "ziroraraz/gpu/effects/shader_presets.hpp"
#include "ziroraraz/gpu/gpu_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

// The picture is one opaque colour, so a read at any uv inside it gives known bytes and a test can
// tell the effect's work from the source.
DrawItem with_effect(std::string text, std::array<float, 4> params = {0, 0, 0, 0}) {
  DrawItem item = item_of(solid(16, 16, {200, 100, 50, 255}));
  item.effects = {effects::ShaderEffect{params, 0, std::make_shared<const std::string>(std::move(text))}};
  return item;
}

// Colours may move by one step on their way through the draw, but opaque alpha must come back
// exact.
TEST(ShaderEffectDraw, AnEffectThatReadsItsPictureLeavesItAsItIs) {
  auto img = run_and_read_back(test_compositor(), {with_effect("fn effect(uv: vec2<f32>) -> vec4<f32> { return pic(uv); }")},
                               16, 16);
  ASSERT_TRUE(img) << engine_error_text(img.error());
  for (auto [x, y] : {std::pair{0U, 0U}, {7U, 9U}, {15U, 15U}}) {
    const auto p = pixel(*img, x, y);
    EXPECT_NEAR(p[0], 200, 1);
    EXPECT_NEAR(p[1], 100, 1);
    EXPECT_NEAR(p[2], 50, 1);
    EXPECT_EQ(p[3], 255);
  }
}

// Red adds 0.05 for the five even i, 0.25 or byte 64. The second loop stops at k = 4, so the
// switch gives green 0.5, byte 128. Blue is 4 / 8 plus the 0.25 from params().y, 0.75 or byte 191.
TEST(ShaderEffectDraw, LoopsSwitchesAndConstantsComputeWhatTheTextSays) {
  const std::string text = R"(
const N = 4;
fn effect(uv: vec2<f32>) -> vec4<f32> {
  var s = 0.0;
  for (var i = 0; i < 10; i++) {
    if i % 2 == 1 { continue; }
    s += 0.05;
  }
  var k = 0;
  loop {
    k++;
    continuing { break if k >= N; }
  }
  var g = 0.0;
  switch k {
    case 4: { g = 0.5; }
    default: { g = 0.0; }
  }
  return vec4<f32>(s, g, f32(k) / 8.0 + params().y, 1.0);
})";
  auto img = run_and_read_back(test_compositor(), {with_effect(text, {0, 0.25F, 0, 0})}, 16, 16);
  ASSERT_TRUE(img) << engine_error_text(img.error());
  const auto p = pixel(*img, 3, 3);
  EXPECT_NEAR(p[0], 64, 1);
  EXPECT_NEAR(p[1], 128, 1);
  EXPECT_NEAR(p[2], 191, 1);
  EXPECT_EQ(p[3], 255);
}

// None of these loops has an exit of its own, so the frame can end only if the translated shader
// cuts them short. The red pixel shows that the code after the loops still runs.
TEST(ShaderEffectDraw, AnEndlessLoopStillFinishesItsFrame) {
  const std::string text = R"(
fn effect(uv: vec2<f32>) -> vec4<f32> {
  var x = 0.0;
  loop { x += 1.0; }
  while true { for (;;) { x -= 1.0; } }
  return vec4<f32>(1.0, 0.0, 0.0, 1.0);
})";
  const auto start = std::chrono::steady_clock::now();
  auto img = run_and_read_back(test_compositor(), {with_effect(text)}, 16, 16);
  ASSERT_TRUE(img) << engine_error_text(img.error());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(pixel(*img, 8, 8), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(ShaderEffectDraw, EveryReadyMadeEffectDrawsAndOneTextHasOnePipeline) {
  auto& c = test_compositor();
  for (const auto& p : shader_effect_presets()) {
    const std::string text(p.text);
    // The same pointer from both calls shows that the second one came from the cache.
    auto pipeline = get_shader_effect_pipeline(c, text);
    ASSERT_TRUE(pipeline) << p.id;
    EXPECT_EQ(get_shader_effect_pipeline(c, text), pipeline) << p.id;
    // Only a draw without an error is asked of each effect here, not what it looks like.
    auto img = run_and_read_back(c, {with_effect(text, {1, 0.5F, 0, 0})}, 16, 16);
    ASSERT_TRUE(img) << p.id << ": " << engine_error_text(img.error());
  }
  // The vignette at full strength leaves the centre and darkens the corners.
  auto img = run_and_read_back(c, {with_effect(std::string(*find_shader_preset("vignette")), {1, 0, 0, 0})}, 16, 16);
  ASSERT_TRUE(img);
  // With params().y at 0 the darkening runs from 0.15 to 0.6 from the centre. Pixel (8, 8) lies
  // about 0.04 away and keeps its 200; pixel (0, 0) lies about 0.66 away and goes black, with its
  // alpha untouched.
  EXPECT_NEAR(pixel(*img, 8, 8)[0], 200, 2);
  EXPECT_LT(pixel(*img, 0, 0)[0], 10);
  EXPECT_EQ(pixel(*img, 0, 0)[3], 255);
}

}  // namespace
}  // namespace corvalith::ziroraraz
