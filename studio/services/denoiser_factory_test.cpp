/*
 * Checks the strong noise removal from two sides: inside the media engine with no neural runtime,
 * where the light removal must take over, and as a bare plug-in over the delaying test runtime,
 * where cleaned sound must replace the dry line. Workers run on real threads, so the tests poll
 * with a one-minute bound. The tone depends only on the absolute sample position, which lets an
 * expected output be computed for any sample.
 */
#include "studio/services/denoiser_factory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "base/testing/log_capture.hpp"
#include "studio/services/denoise_runtime_testing.hpp"
#include "ziroraraz/audio/effects/effect_unit.hpp"
#include "ziroraraz/audio/effects/processor_factories.hpp"

namespace corvalith::studio {
namespace {

namespace ae = ziroraraz::audio_effect;
constexpr std::uint32_t kRate = 48'000;
constexpr std::size_t kBlock = 480;

float tone(std::uint64_t k) { return 0.3F * std::sin(2 * 3.14159265F * 220 * static_cast<float>(k) / kRate); }

// Both channels are rewritten in full each time, because the units process in place and leave
// their output in the same vectors.
void tone_block(std::uint64_t from, std::vector<float>& l, std::vector<float>& r) {
  l.resize(kBlock);
  r.resize(kBlock);
  for (std::size_t i = 0; i < kBlock; ++i) l[i] = r[i] = tone(from + i);
}

TEST(DenoiserFactory, WithoutANetworkRuntimeTheEnginesLightRemovalTakesTheToneOver) {
  base::testing::LogCapture log;
  install_denoiser_factory();
  // The second call must be harmless: the once flag lets only the first register the factory.
  install_denoiser_factory();
  ASSERT_TRUE(ziroraraz::strong_noise_removal_factory_installed());
  EXPECT_EQ(ziroraraz::build_effect_processor(ae::StrongNoiseRemoval{40}, 44'100), nullptr);  // 48 kHz only

  ziroraraz::EffectUnit strong = ziroraraz::make_effect_unit(ae::StrongNoiseRemoval{40}, kRate, std::nullopt);
  strong.processor = ziroraraz::build_effect_processor(ae::StrongNoiseRemoval{40}, kRate);
  ASSERT_NE(strong.processor, nullptr);
  EXPECT_EQ(ziroraraz::effect_unit_latency(strong), kDenoiseDryDelay);

  // Blocks go through until the plug-in sees its worker failed and the engine drops it.
  std::vector<float> l;
  std::vector<float> r;
  std::uint64_t at = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (strong.processor != nullptr && std::chrono::steady_clock::now() < until) {
    tone_block(at, l, r);
    ziroraraz::run_effect_unit(strong, l, r, std::nullopt);
    at += kBlock;
    // The pause gives the worker time to fail; it is skipped once the processor is gone, so l
    // still holds the block of the takeover.
    if (strong.processor != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(strong.processor, nullptr);
  EXPECT_EQ(ziroraraz::effect_unit_latency(strong), 0U);  // never wet: no delay kept
  EXPECT_TRUE(log.contains("the strong noise removal couldn't start error=no neural network runtime in this build"));
  EXPECT_TRUE(log.contains("the strong noise removal fell behind or stopped: the light one takes over"));

  // From the block it took over on, the chain sounds as the light removal alone.
  ziroraraz::EffectUnit light = ziroraraz::make_effect_unit(ae::StrongNoiseRemoval{40}, kRate, std::nullopt);
  std::vector<float> ll;
  std::vector<float> lr;
  // The loop has already moved past the takeover block, hence one block back. The light unit has
  // heard nothing earlier, so equal output means the fallback also began afresh on this block.
  tone_block(at - kBlock, ll, lr);
  ziroraraz::run_effect_unit(light, ll, lr, std::nullopt);
  EXPECT_EQ(l, ll);
  float loudest = 0;
  for (int b = 0; b < 20; ++b, at += kBlock) {
    tone_block(at, l, r);
    tone_block(at, ll, lr);
    ziroraraz::run_effect_unit(strong, l, r, std::nullopt);
    ziroraraz::run_effect_unit(light, ll, lr, std::nullopt);
    ASSERT_EQ(l, ll) << b;
    // Two silent outputs would also compare equal, so the peak proves there is sound.
    for (const float x : l) loudest = std::max(loudest, std::fabs(x));
  }
  EXPECT_GT(loudest, 0.01F);  // the tone goes on
}

TEST(DenoiserFactory, TheWorkersCleanedSoundReplacesTheDryLineOnceDueInStepWithTheDryOne) {
  auto record = std::make_shared<testing::RuntimeRecord>();
  std::optional<Plugin> made = make_denoise_plugin(40, testing::delay_runtime_maker({}, record));
  ASSERT_TRUE(made);
  Plugin& p = *made;
  DenoiseShared& s = *p.shared;
  // The check runs under the lock, which is released before sleeping so that the worker can get
  // in.
  const auto wait_for = [&](auto check) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      {
        const std::lock_guard guard(s.lock);
        if (check()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  ASSERT_TRUE(wait_for([&] { return s.ready; }));
  EXPECT_EQ(plugin_latency(p), kDenoiseDryDelay);
  std::vector<float> l;
  std::vector<float> r;
  bool wet = false;
  // 9,600 samples are 20 blocks of 480, room enough for the 1,920 samples of delay to pass and the
  // wet sound to settle.
  while (p.out_at < 9'600) {
    const std::uint64_t from = p.out_at;
    tone_block(from, l, r);
    ASSERT_TRUE(process_plugin_block(p, l, r, DenoiseClock::now()));
    // In step: the worker finishes this block before the next one comes.
    ASSERT_TRUE(wait_for([&] { return s.jobs.empty() && s.results.size() == 1; })) << from;
    // The first block ends at sample 479. Until the dry delay is reached the line can only give
    // silence, and after it the tone from that many samples earlier.
    const std::uint64_t q = from + kBlock - 1;  // the block's last sample
    const float dry = q >= kDenoiseDryDelay ? tone(q - kDenoiseDryDelay) : 0.0F;
    if (!p.was_wet) {
      ASSERT_FALSE(wet) << "wet, then dry again at " << from;
      ASSERT_EQ(l.back(), dry) << from;
    } else if (wet) {  // past the block that fades in
      // The test runtime's gain is 0.5, so a wet sample must be half the dry one at the same
      // position; any slip in timing would miss it.
      ASSERT_NEAR(l.back(), 0.5F * dry, 1e-6F) << from;
    }
    // Updated after the checks, so the block that first turns wet, still fading in, is not
    // compared.
    wet = wet || p.was_wet;
  }
  EXPECT_TRUE(wet);
  // No DenoiseProcessor owns this plug-in, so its worker is let go by hand.
  release_plugin(p);
}

}  // namespace
}  // namespace corvalith::studio
