/*
 * Drives the monitoring feed and the speaker callback directly on a SpeakerRing, with no sound
 * server or second thread. The feed tests push interleaved stereo blocks through feed_monitor and
 * then look into the feed's state and the ring's counters. The callback test plays the audio side
 * by hand, moving the ring's write counter itself before each pull.
 */
#include "ziroraraz/audio/devices/monitor_feed.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

MonitorFeed feed_with(std::uint32_t channels, std::size_t capacity = 96'000) {
  auto ring = std::make_shared<SpeakerRing>(capacity, channels, 960, 48'000);
  return *make_monitor_feed(48'000, ring, 48'000);
}

TEST(MonitorFeed, ABlockCompletesFourChunksAndKeepsTheRestGathered) {
  MonitorFeed f = feed_with(2);
  // 100 gathered frames plus 1,024 new ones (2,048 floats in stereo) make 1,124. Four chunks take
  // 1,024 of them, 256 each, so 100 must be left over.
  f.state->state.input_left.assign(100, 0.0F);
  f.state->state.input_right.assign(100, 0.0F);
  const std::vector<float> block(2048, 0.1F);
  feed_monitor(f, block);
  EXPECT_EQ(f.state->state.input_left.size(), 100U);
  EXPECT_GT(f.state->state.ring->write.load(), 0U);
}

TEST(MonitorFeed, AFullRingNudgesTheRatioDownBySmallSteps) {
  MonitorFeed f = feed_with(2);
  SpeakerRing& ring = *f.state->state.ring;
  ring.write = 2 * 48'000 * 6 / 100;  // 60 ms buffered
  // Set to agree with the 5,760 samples above: 2,880 stereo frames at 48 kHz are 0.06 s.
  f.state->state.fill_s = 0.06;
  feed_monitor(f, std::vector<float>(2048, 0.0F));
  // The expected 0.9990 is about 0.001 below 1, ten times the tolerance, so an unchanged ratio
  // would fail.
  EXPECT_NEAR(f.state->state.resampler->current_ratio(), 1.0 / 1.001, 1e-4);
}

TEST(MonitorFeed, SpeakerLayoutsGetMonoMeansAndSilentExtraChannelsAndNaNsBecomeSilence) {
  struct Case {
    std::uint32_t channels;
  };
  for (const std::uint32_t ch : {1U, 2U, 6U}) {
    MonitorFeed f = feed_with(ch);
    std::vector<float> block(2 * 4096);
    // The mono mean is (0.2 + 0.6) / 2 = 0.4. The NaN sits at frame 2,000, clear of frame 1,000,
    // which is checked for level.
    for (std::size_t i = 0; i < 4096; ++i) {
      block[2 * i] = 0.2F;
      block[2 * i + 1] = i == 2'000 ? std::nanf("") : 0.6F;
    }
    feed_monitor(f, block);
    const SpeakerRing& ring = *f.state->state.ring;
    const std::size_t at = 1'000 * ch;  // well after the resampler's start
    if (ch == 1) {
      EXPECT_NEAR(ring.samples[at], 0.4F, 0.01F);
    }
    if (ch == 6) {
      EXPECT_NEAR(ring.samples[at], 0.2F, 0.01F);
      EXPECT_EQ(ring.samples[at + 4], 0.0F);
    }
    for (std::size_t i = 0; i < ring.write.load(); ++i) EXPECT_TRUE(std::isfinite(ring.samples[i]));
  }
}

TEST(MonitorFeed, ARingWithoutRoomForAFrameDropsTheChunk) {
  // Room for one sample can't hold a stereo frame of two.
  MonitorFeed f = feed_with(2, 1);
  feed_monitor(f, std::vector<float>(2048, 0.3F));
  EXPECT_EQ(f.state->state.ring->write.load(), 0U);
}

TEST(MonitorFeed, IdleMarksOnceAndTheNextFeedStartsFromAResetResampler) {
  MonitorFeed f = feed_with(2);
  mark_monitor_idle(f);
  EXPECT_TRUE(f.idle->load());
  EXPECT_TRUE(f.state->state.reset_request);
  // Cleared by hand so that a second marking which asked for another reset would show.
  f.state->state.reset_request = false;
  mark_monitor_idle(f);
  EXPECT_FALSE(f.state->state.reset_request);  // returned at once
  f.state->state.reset_request = true;
  feed_monitor(f, std::vector<float>(2048, 0.3F));
  EXPECT_FALSE(f.idle->load());
  EXPECT_FALSE(f.state->state.reset_request);
}

TEST(SpeakerCallback, PlaysFromTheStartFillAndCountsAnUnderrunUnlessTheInputEnded) {
  SpeakerRing ring(1'000, 2, 100, 800);
  // Filled with 1 so that a zero proves the callback wrote silence.
  std::vector<float> out(64, 1.0F);
  for (std::size_t i = 0; i < 80; ++i) ring.samples[i] = 0.5F;
  ring.write = 80;
  speaker_callback(ring, out);
  EXPECT_EQ(out[0], 0.0F);  // below the start fill
  ring.write = 120;
  speaker_callback(ring, out);
  EXPECT_TRUE(ring.playing.load());
  EXPECT_EQ(out[0], 0.5F);
  speaker_callback(ring, out);  // 56 left: an underrun
  EXPECT_EQ(ring.underruns.load(), 1U);
  // 200 samples are above the start fill of 100, so playback can go on whether or not the underrun
  // stopped it.
  ring.write = ring.read.load() + 200;
  speaker_callback(ring, out);
  ring.input_ended = true;
  ring.write = ring.read.load() + 10;
  speaker_callback(ring, out);
  EXPECT_EQ(ring.underruns.load(), 1U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
