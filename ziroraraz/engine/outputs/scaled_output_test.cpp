/*
 * Checks which filter variant a scale gets, what a stretched canvas looks like, and when an output
 * gets no picture or an error. The picture tests share one small two-coloured canvas, derive an
 * output from its spec and pass both to `render_scaled_output`. Where a readback comes back, it is
 * waited for before its luma is read.
 */
#include "ziroraraz/engine/outputs/scaled_output.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/engine/scene_item.hpp"
#include "ziroraraz/gpu/gpu_test_support.hpp"
#include "ziroraraz/gpu/stretched_canvas.hpp"

namespace corvalith::ziroraraz {
namespace {

using testing::item_of;
using testing::solid;
using testing::test_compositor;

TEST(ScaledOutput, FilterVariantFollowsTheFilterAndTheScale) {
  struct Case {
    ScaleFilter filter;
    float sx, sy;
    std::uint8_t variant;
  };
  // One axis below half is enough for variant 5: Lanczos at 0.4 by 0.9 and Area at 0.45 by 2 both
  // get it. Lanczos at 1.00005 by 0.99995 counts as unscaled and gets 0. Area gets 4 when both
  // axes grow, but 3 when one of them shrinks. Point, Bilinear and None stay at 0 even at 0.3 by
  // 3.
  for (const auto& c : {Case{ScaleFilter::Lanczos, 0.4F, 0.9F, 5}, Case{ScaleFilter::Lanczos, 0.6F, 0.9F, 2},
                        Case{ScaleFilter::Lanczos, 1.00005F, 0.99995F, 0}, Case{ScaleFilter::Area, 1.5F, 1.5F, 4},
                        Case{ScaleFilter::Area, 1.5F, 0.8F, 3}, Case{ScaleFilter::Area, 0.45F, 2, 5},
                        Case{ScaleFilter::Bicubic, 2.0F / 3, 2.0F / 3, 1}, Case{ScaleFilter::Bicubic, 1, 1, 0},
                        Case{ScaleFilter::Point, 0.3F, 3, 0}, Case{ScaleFilter::Bilinear, 0.3F, 3, 0},
                        Case{ScaleFilter::None, 0.3F, 3, 0}}) {
    EXPECT_EQ(scale_filter_variant(c.filter, c.sx, c.sy), c.variant)
        << static_cast<int>(c.filter) << " " << c.sx << " " << c.sy;
  }
}

// A 64 x 32 program canvas: white on the left half, black on the right. The card has
// finished it; the picture stays held by the target.
RenderTarget compose_program() {
  auto& c = test_compositor();
  auto pending = compose_canvas_frame(c, CanvasRequest{{item_of(solid(32, 32, {255, 255, 255, 255})),
                                                         item_of(solid(32, 32, {0, 0, 0, 255}), 32)},
                                                        64, 32});
  EXPECT_TRUE(pending);
  CanvasSpec canvas;
  canvas.width = 64;
  canvas.height = 32;
  canvas.names = {"main"};
  // The picture is taken here because the next step moves the pending frame away.
  RenderTarget target{canvas, canvas_picture(*pending)};
  EXPECT_TRUE(map_and_wait_readback(c, std::move(*pending)));
  return target;
}

// An output of the program canvas at its own size.
CanvasSpec output_of(const RenderTarget& canvas, std::uint32_t w, std::uint32_t h) {
  // Starting from the canvas's spec keeps scene, names, tracks and audience equal, so the output
  // still matches after its size changes.
  auto spec = canvas.spec;
  spec.rate_divisor = 2;  // not part of the canvas's identity
  spec.width = w;
  spec.height = h;
  return spec;
}

// The base is the size of the program canvas, so a case built with this varies the filter alone.
OutputScaling scaled_by(std::uint8_t filter) { return {64, 32, filter}; }

TEST(ScaledOutput, StretchesTheCanvasPictureToTheOutputsSize) {
  auto& c = test_compositor();
  const auto program = compose_program();
  for (auto filter : {ScaleFilter::Point, ScaleFilter::Bilinear, ScaleFilter::Bicubic, ScaleFilter::Lanczos,
                      ScaleFilter::Area}) {
    // Half and double size, so each filter both shrinks and enlarges.
    for (auto [w, h] : {std::pair{32U, 16U}, std::pair{128U, 64U}}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(filter)) + " " + std::to_string(w));
      auto pending =
          render_scaled_output(c, {program}, output_of(program, w, h), scaled_by(static_cast<std::uint8_t>(filter)));
      ASSERT_TRUE(pending) << engine_error_text(pending.error());
      ASSERT_TRUE(*pending);
      auto frame = map_and_wait_readback(c, std::move(**pending));
      ASSERT_TRUE(frame) << engine_error_text(frame.error());
      ASSERT_EQ(frame->width, w);
      ASSERT_EQ(frame->height, h);
      // Start of the middle row in the luma plane, which has `w` bytes to a row: 8 * 32 = 256 for
      // a 32 x 16 picture.
      const std::size_t row = std::size_t{h / 2} * w;
      // White is 235 and black 16 in video-range luma. Both samples lie one pixel in from the
      // sides, far from the seam that the smoother filters blur.
      EXPECT_NEAR(frame->y[row + 1], 235, 1);
      EXPECT_NEAR(frame->y[row + w - 2], 16, 1);
      if (filter == ScaleFilter::Point) {
        // Sharp at the middle: the halves meet between two pixels.
        EXPECT_EQ(frame->y[row + w / 2 - 1], 235);
        // For a width of 32, pixel 15 is still white and pixel 16 already black, with no mixed
        // value between them.
        EXPECT_EQ(frame->y[row + w / 2], 16);
      }
    }
  }
}

TEST(ScaledOutput, NoPictureWithoutAFilterOrAMatchingCanvas) {
  auto& c = test_compositor();
  const auto program = compose_program();
  auto other_audience = program;
  other_audience.spec.audience = kAudienceStream;
  auto no_picture = program;
  // Clears the picture of this copy only; its spec still matches, so the missing picture is what
  // the case tests.
  no_picture.picture.reset();
  const auto output = output_of(program, 32, 16);
  struct Case {
    const char* what;
    std::vector<RenderTarget> targets;
    OutputScaling scaling;
  };
  // Each case spoils one condition and keeps the others, so a failure names the condition that was
  // not honoured.
  for (const auto& k : {Case{"no scale filter", {program}, scaled_by(kNoScaling)},
                        Case{"another audience", {other_audience}, scaled_by(3)},
                        Case{"another base size", {program}, {128, 64, 3}},
                        Case{"a canvas without a picture", {no_picture}, scaled_by(3)}}) {
    auto r = render_scaled_output(c, k.targets, output, k.scaling);
    // Having no picture is a success with an empty value, not an error.
    ASSERT_TRUE(r) << k.what;
    EXPECT_FALSE(*r) << k.what;
  }
  // The first match is taken, past those that don't match.
  EXPECT_EQ(canvas_target_of({other_audience, program}, output, scaled_by(3))->spec.audience, kAudienceBoth);
}

TEST(ScaledOutput, OutputSizesOutsideTheRangeAreErrors) {
  auto& c = test_compositor();
  const auto program = compose_program();
  for (auto [w, h] : {std::pair{1921U, 1080U}, {16386U, 2U}, {0U, 720U}}) {
    // The canvas matches and has a picture in each case, so the call gets as far as the stretch,
    // whose error is handed on unchanged.
    auto r = render_scaled_output(c, {program}, output_of(program, w, h), scaled_by(4));
    ASSERT_FALSE(r) << w;
    EXPECT_EQ(engine_error_text(r.error()), "a picture is " + std::to_string(w) + "x" + std::to_string(h) +
                                                ": it must be 1 to 16384 pixels each way");
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
