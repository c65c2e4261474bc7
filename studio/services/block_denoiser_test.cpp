#include "studio/services/block_denoiser.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "studio/services/denoise_runtime_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::RuntimeRecord;
using testing::RuntimeShape;

BlockDenoiser denoiser_of(RuntimeShape shape, const std::shared_ptr<RuntimeRecord>& record) {
  auto runtime = testing::delay_runtime_maker(shape, record)(DenoiseRuntimeParams{});
  return make_block_denoiser(std::move(*runtime), 50);
}

// Cleans `total` samples of a tone in blocks of `block`; the left output in order.
std::vector<float> clean_in_blocks(BlockDenoiser& d, std::size_t total, std::size_t block) {
  std::vector<float> out;
  for (std::size_t at = 0; at < total; at += block) {
    const std::size_t n = std::min(block, total - at);
    std::vector<float> l(n);
    std::vector<float> r(n);
    // The phase runs on from block to block, so the block length can't change the tone. The offset
    // makes the first sample 0.1, distinct from the priming zeros, and the peak of 0.6 stays below
    // the soft clip's knee.
    for (std::size_t i = 0; i < n; ++i) l[i] = r[i] = 0.5F * std::sin(0.01F * static_cast<float>(at + i)) + 0.1F;
    // The spans point into l and r, which the call overwrites; what is collected afterwards is the
    // output.
    const std::array<std::span<float>, 2> slices{std::span(l), std::span(r)};
    denoise_block(d, slices);
    out.insert(out.end(), l.begin(), l.end());
  }
  return out;
}

TEST(BlockDenoiser, BlocksOfAnyLengthComeBackAsTheNetworksFramesAfterOneHopOfZeros) {
  // With a runtime of its own that only halves, the stream lags by the priming hop.
  for (const std::size_t block : {480U, 333U, 1024U, 1U}) {
    auto record = std::make_shared<RuntimeRecord>();
    BlockDenoiser d = denoiser_of(RuntimeShape{.gain = 0.5F, .delay = 0}, record);
    // The lengths cover a block equal to the hop, one that doesn't divide it, one longer than two
    // hops and single samples.
    const std::vector<float> out = clean_in_blocks(d, 4'800, block);
    for (std::size_t i = 0; i < 480; ++i) ASSERT_EQ(out[i], 0.0F) << block << " " << i;
    for (std::size_t i = 480; i < out.size(); ++i) {
      const float x = 0.5F * std::sin(0.01F * static_cast<float>(i - 480)) + 0.1F;
      ASSERT_FLOAT_EQ(out[i], 0.5F * x) << block << " " << i;
    }
  }
}

TEST(BlockDenoiser, ARestartEmptiesTheRingsAndPrimesAFreshHopOfZeros) {
  auto record = std::make_shared<RuntimeRecord>();
  BlockDenoiser d = denoiser_of(RuntimeShape{.gain = 1.0F, .delay = 0}, record);
  (void)clean_in_blocks(d, 1'000, 500);  // 40 samples wait in the input ring
  restart_block_denoiser(d);
  const std::vector<float> out = clean_in_blocks(d, 960, 960);
  for (std::size_t i = 0; i < 480; ++i) ASSERT_EQ(out[i], 0.0F) << i;
  EXPECT_FLOAT_EQ(out[480], 0.1F);  // the new block's own first sample, not the old 40
}

TEST(BlockDenoiser, SoftClippingKeepsTheFrameWithinPointNineNine) {
  struct Case {
    float in;
    float low;
    float high;
  };
  const Case cases[] = {
      {0.5F, 0.5F, 0.5F}, {0.8F, 0.8F, 0.8F}, {1.5F, 0.985F, 0.99F}, {-1.5F, -0.99F, -0.985F}, {1e9F, 0.985F, 0.99F}};
  for (const Case& c : cases) {
    EXPECT_GE(soft_clip(c.in), c.low) << c.in;
    EXPECT_LE(soft_clip(c.in), c.high) << c.in;
  }
  // Just above the knee the result must lie between 0.8 and the input itself.
  EXPECT_GT(soft_clip(0.81F), 0.8F);  // continuous and rising past the knee
  EXPECT_LT(soft_clip(0.81F), 0.81F);
}

TEST(BlockDenoiser, AFrameTheRuntimeFailsOnPassesAsItsSoftClippedInput) {
  auto record = std::make_shared<RuntimeRecord>();
  // Only the first frame fails; the gain of 0.5 tells a processed frame from one that was passed
  // through.
  BlockDenoiser d = denoiser_of(RuntimeShape{.gain = 0.5F, .delay = 0, .failing_frame = 1}, record);
  std::vector<float> l(960, 1.5F);
  std::vector<float> r(960, -0.2F);
  const std::array<std::span<float>, 2> slices{std::span(l), std::span(r)};
  denoise_block(d, slices);
  EXPECT_FLOAT_EQ(l[480], soft_clip(1.5F));  // first frame: passed through
  EXPECT_FLOAT_EQ(r[480], -0.2F);
  // The first call ran two frames but handed out the priming zeros and frame one. Frame two waited
  // in the output queue and comes out first now.
  denoise_block(d, slices);
  EXPECT_FLOAT_EQ(l[0], 0.5F * soft_clip(1.5F));  // second frame: the runtime's
}

TEST(BlockDenoiser, MoreThanThreeHundredSilentFramesSkipTheNetworkUntilSoundReturns) {
  auto record = std::make_shared<RuntimeRecord>();
  BlockDenoiser d = denoiser_of(RuntimeShape{.gain = 1.0F, .delay = 0}, record);
  const auto frames = [&] {
    // The record is shared with the runtime, so its count is read under its lock.
    const std::lock_guard guard(record->lock);
    return record->frames;
  };
  std::vector<float> l(480);
  std::vector<float> r(480);
  const std::array<std::span<float>, 2> slices{std::span(l), std::span(r)};
  const auto feed = [&](float value) {
    std::fill(l.begin(), l.end(), value);
    // The right channel stays at zero throughout: sound in one channel is enough to keep the frame
    // from being skipped.
    std::fill(r.begin(), r.end(), 0.0F);
    denoise_block(d, slices);
  };
  for (int i = 0; i < 300; ++i) feed(0.00003F);  // below -90 dBFS counts as silence
  EXPECT_EQ(frames(), 300U);
  // Silent frames 301 and 302 are skipped, so the count stays at 300. It takes both calls because
  // of the lag: the second one hands out the zeros of frame 301.
  feed(0.00002F);
  feed(0.00002F);
  EXPECT_EQ(frames(), 300U);
  EXPECT_EQ(l[0], 0.0F);  // a skipped frame comes out as zeros, not as its input
  feed(0.0001F);          // one sample louder than the silence level runs it again
  EXPECT_EQ(frames(), 301U);
  // The louder frame set the silence count back to zero, so this silent frame runs as well, and
  // the output now is the louder frame from the call before.
  feed(0.0F);
  EXPECT_EQ(frames(), 302U);
  EXPECT_FLOAT_EQ(l[0], 0.0001F);
}

TEST(BlockDenoiser, AChannelWithoutASliceIsFedZerosAndItsOutputDropped) {
  auto record = std::make_shared<RuntimeRecord>();
  BlockDenoiser d = denoiser_of(RuntimeShape{.gain = 1.0F, .delay = 0}, record);
  std::vector<float> l(960, 0.25F);
  const std::array<std::span<float>, 1> slices{std::span(l)};
  denoise_block(d, slices);
  // Sample 959 is input sample 479, one hop earlier.
  EXPECT_FLOAT_EQ(l[959], 0.25F);
  // Dropping as much from the missing channel as the other hands out keeps both queues level.
  EXPECT_EQ(d.output[1].size(), d.output[0].size());
}

}  // namespace
}  // namespace corvalith::studio
