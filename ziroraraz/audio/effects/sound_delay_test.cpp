/*
 * Checks the sound delay through its public calls: each test builds a line, feeds it sound or sets
 * its format, and compares the returned samples or the line's fields. Lengths are counted in
 * interleaved samples, so a stereo figure is twice its frames. The line keeps its state between
 * calls, so the tests of a change first feed a block to start it at a known rate.
 */
#include "ziroraraz/audio/effects/sound_delay.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

std::vector<float> ones(std::size_t frames) { return std::vector<float>(2 * frames, 1.0F); }

TEST(SoundDelay, HalfASecondHoldsBackTwentyFourThousandFramesThenFollowsExactly) {
  SoundDelayLine line = make_sound_delay(500);
  std::vector<float> in(2 * 30'000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i % 1000) / 1000.0F;
  const std::span<const float> got = delay_sound(line, in, 2, 48'000);
  // 500 ms at 48 kHz is 24,000 frames, or 48,000 samples; of the 60,000 given back, the last
  // 12,000 are the input's first.
  EXPECT_EQ(line.ring.size(), 48'000U);
  for (std::size_t i = 0; i < 48'000; ++i) ASSERT_EQ(got[i], 0.0F) << i;
  for (std::size_t i = 48'000; i < got.size(); ++i) ASSERT_EQ(got[i], in[i - 48'000]) << i;
}

TEST(SoundDelay, NoDelayPassesTheInputAndAnOddSampleIsDropped) {
  SoundDelayLine line = make_sound_delay(0);
  const std::vector<float> in = {1, 2, 3, 4, 5};
  const std::span<const float> got = delay_sound(line, in, 2, 48'000);
  EXPECT_EQ(std::vector<float>(got.begin(), got.end()), (std::vector<float>{1, 2, 3, 4}));
}

TEST(SoundDelay, AChangeFadesOutRestartsWithTheNewLengthAndFadesIn) {
  SoundDelayLine line = make_sound_delay(500);
  (void)delay_sound(line, ones(30'000), 2, 48'000);
  set_sound_delay(line, 200);
  set_sound_delay(line, 300);  // a second change during the fade only stores the value
  const std::vector<float> got = [&] {
    const auto s = delay_sound(line, ones(1'000), 2, 48'000);
    return std::vector<float>(s.begin(), s.end());
  }();
  // The 5 ms fade is 240 frames at 48 kHz: frame 0 has gain 239/240 and frame 239 reaches 0.
  EXPECT_FLOAT_EQ(got[0], 239.0F / 240.0F);
  EXPECT_EQ(got[2 * 239], 0.0F);
  EXPECT_EQ(line.ring.size(), 28'800U);  // 300 ms
  // After the fade the line gives the silence of its new length.
  EXPECT_EQ(got[2 * 999], 0.0F);
}

TEST(SoundDelay, TheRingIsCappedAtTwentySecondsOfStereoAt192Kilohertz) {
  struct Case {
    std::uint32_t rate;
    std::uint64_t channels;
    std::size_t want;
  };
  // The middle case would need 96,000 x 6 x 20 = 11,520,000 samples and is cut to the cap; the
  // first meets it exactly.
  const Case cases[] = {{192'000, 2, 7'680'000}, {96'000, 6, 7'680'000}, {48'000, 2, 1'920'000}};
  for (const Case& c : cases) {
    SoundDelayLine line = make_sound_delay(20'000);
    line.rate = c.rate;
    line.channels = c.channels;
    EXPECT_EQ(sound_delay_length(line), c.want) << c.rate;
  }
}

TEST(SoundDelay, ARateChangeRebuildsAtOnceWithoutFades) {
  SoundDelayLine line = make_sound_delay(100);
  (void)delay_sound(line, ones(100), 2, 48'000);
  (void)delay_sound(line, ones(100), 2, 44'100);
  EXPECT_EQ(line.ring.size(), 2U * 4'410);
  EXPECT_EQ(line.fade_out_left, 0U);
  EXPECT_EQ(line.fade_in_left, 0U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
