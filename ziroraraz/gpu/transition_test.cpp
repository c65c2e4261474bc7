#include <gtest/gtest.h>

#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/gpu_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;
using namespace transitions;

constexpr std::uint32_t kW = 16, kH = 8;

TransitionFrame frame(TransitionKind kind, float progress, std::array<std::uint8_t, 4> a,
                      std::array<std::uint8_t, 4> b) {
  return TransitionFrame{{item_of(solid(kW, kH, a))}, {item_of(solid(kW, kH, b))}, kW, kH,
                         std::move(kind), progress};
}

// Scene A red on the left half and green on the right; B all blue.
TransitionFrame halves(TransitionKind kind, float progress) {
  DrawItem left = item_of(solid(kW / 2, kH, {255, 0, 0, 255}));
  DrawItem right = item_of(solid(kW / 2, kH, {0, 255, 0, 255}), kW / 2, 0);
  return TransitionFrame{{left, right}, {item_of(solid(kW, kH, {0, 0, 255, 255}))}, kW, kH,
                         std::move(kind), progress};
}

int red(const RgbaImage& img, std::uint32_t x) { return pixel(img, x, kH / 2)[0]; }
int green(const RgbaImage& img, std::uint32_t x) { return pixel(img, x, kH / 2)[1]; }
int blue(const RgbaImage& img, std::uint32_t x) { return pixel(img, x, kH / 2)[2]; }

TEST(Transition, CutAndFadesAtTheirPoints) {
  auto& c = test_compositor();
  auto cut0 = render_transition_frame(c, frame(Cut{}, 0, {255, 0, 0, 255}, {0, 0, 255, 255}));
  auto cut1 = render_transition_frame(c, frame(Cut{}, 0.01F, {255, 0, 0, 255}, {0, 0, 255, 255}));
  ASSERT_TRUE(cut0 && cut1);
  EXPECT_EQ(red(*cut0, 3), 255);
  EXPECT_EQ(blue(*cut1, 3), 255);
  // A fade mixes the stored values: mid grey over black at the midpoint gives 64.
  auto fade = render_transition_frame(c, frame(Fade{}, 0.5F, {128, 128, 128, 255}, {0, 0, 0, 255}));
  ASSERT_TRUE(fade);
  EXPECT_NEAR(red(*fade, 3), 64, 1);
  auto move = render_transition_frame(c, frame(Move{}, 0.5F, {128, 128, 128, 255}, {0, 0, 0, 255}));
  ASSERT_TRUE(move);
  EXPECT_NEAR(red(*move, 3), 64, 1);
}

TEST(Transition, FadeToColourPassesThroughTheColourAtItsSwitchPoint) {
  auto& c = test_compositor();
  struct Case {
    float progress;
    int want_red, want_green, want_blue;
  };
  // A red, B blue, the colour white (alpha byte ignored); switch point 0.5.
  const Case cases[] = {{0.25F, 255, 128, 128}, {0.5F, 255, 255, 255}, {0.75F, 128, 128, 255}};
  for (const auto& k : cases) {
    auto img = render_transition_frame(
        c, frame(FadeToColor{0.5F, 0x00FFFFFF}, k.progress, {255, 0, 0, 255}, {0, 0, 255, 255}));
    ASSERT_TRUE(img);
    EXPECT_NEAR(red(*img, 3), k.want_red, 1) << k.progress;
    EXPECT_NEAR(green(*img, 3), k.want_green, 1) << k.progress;
    EXPECT_NEAR(blue(*img, 3), k.want_blue, 1) << k.progress;
  }
}

TEST(Transition, SlideAndSwipeAtTheMidpoint) {
  auto& c = test_compositor();
  // Slide left: the left half shows A's right half (green), the right half B's left half (blue).
  auto slide = render_transition_frame(c, halves(Slide{0}, 0.5F));
  ASSERT_TRUE(slide);
  EXPECT_EQ(green(*slide, 2), 255);
  EXPECT_EQ(blue(*slide, 13), 255);
  // Swipe out to the left: A's right half on the left, B uncovered on the right.
  auto out = render_transition_frame(c, halves(Swipe{false, 0}, 0.5F));
  ASSERT_TRUE(out);
  EXPECT_EQ(green(*out, 2), 255);
  EXPECT_EQ(blue(*out, 13), 255);
  // Swipe in from the right: B covers the right half, A's left half (red) stays.
  auto in = render_transition_frame(c, halves(Swipe{true, 0}, 0.5F));
  ASSERT_TRUE(in);
  EXPECT_EQ(red(*in, 2), 255);
  EXPECT_EQ(blue(*in, 13), 255);
}

TEST(Transition, LumaWipeFollowsThePictureAndItsInversion) {
  auto& c = test_compositor();
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t{kW} * kH * 4);
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x)
      for (std::size_t k = 0; k < 4; ++k)
        (*bytes)[(y * kW + x) * 4 + k] = k == 3 || x >= kW / 2 ? 255 : 0;
  for (bool invert : {false, true}) {
    auto img = render_transition_frame(
        c, frame(Luma{Pixels{bytes, kW, kH, false}, 0, invert}, 0.5F, {255, 0, 0, 255}, {0, 0, 255, 255}));
    ASSERT_TRUE(img);
    EXPECT_EQ(blue(*img, 2), invert ? 0 : 255);
    EXPECT_EQ(red(*img, 13), invert ? 0 : 255);
  }
}

TEST(Transition, BadSizesAndLumaPicturesFailBeforeDrawing) {
  auto& c = test_compositor();
  auto a = render_transition_frame(c, TransitionFrame{{}, {}, 0, 1080, Fade{}, 0.5F});
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), EngineError(engine_errors::PictureSize{0, 1080}));
  Pixels luma = solid(4, 4, {0, 0, 0, 255});
  luma.width = 5;
  auto b = render_transition_frame(c, TransitionFrame{{}, {}, 8, 8, Luma{luma, 0, false}, 0.5F});
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), EngineError(engine_errors::PictureBytes{5, 4}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
