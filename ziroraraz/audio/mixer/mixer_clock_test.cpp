/*
 * Feeds a Mixer hand-made stamps and checks how it keeps time: how long it waits for late sound,
 * how it pads or joins blocks, and when it follows a drifting source. The time is whatever was
 * last passed to render_until, so the tests of lateness run one pass before they push. The tests
 * of gaps, queue length, drift and resampling run no pass, so nothing drains a queue before it is
 * counted.
 */
#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "ziroraraz/audio/mixer/mixer.hpp"
#include "ziroraraz/audio/mixer/mixer_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;
constexpr std::uint64_t kMs = 1'000'000ULL;

// Counts frames, not samples: input holds interleaved left and right. The source must already have
// been added, as the result of find is dereferenced at once.
std::size_t queued(Mixer& m, SourceId k) { return m.find(k)->input.size() / 2; }

TEST(MixerClock, LateSoundRaisesTheWaitOnceAndTwentySecondsOnTimeLowerItAgain) {
  base::testing::LogCapture log("ziroraraz::mix");
  Mixer m(kRate, 50 * kMs);
  m.ensure_source(1, SourceAudio{});
  std::vector<MixBlock> out;
  std::uint64_t now = kT0;
  (void)m.render_until(now, out);
  // Three 10 ms blocks stamped 80, 70 and 60 ms before now, all beyond the 50 ms wait. The raise
  // for the first already covers the other two, hence a single log line.
  for (int i = 0; i < 3; ++i) push(m, 1, constant(480, 0, 0), now - 80 * kMs + static_cast<std::uint64_t>(i) * 10 * kMs);
  EXPECT_GE(m.wait_ns(), 80 * kMs);
  EXPECT_LE(m.wait_ns(), 100 * kMs);
  EXPECT_EQ(log.count("sound came late: the mixer waits longer for it"), 1U);
  const std::uint64_t raised = m.wait_ns();
  // The first check after the raise still sees the late sound; the next one, 20 s
  // later, lowers the wait.
  for (int i = 0; i < 2'000; ++i) {  // 43 s of passes, nothing late
    now += kBlockNs;
    out.clear();
    (void)m.render_until(now, out);
  }
  EXPECT_LT(m.wait_ns(), raised);
  // One block of about 21.3 ms plus 40 ms gives 61.3 ms, which wins over the 50 ms the mixer was
  // built with.
  EXPECT_EQ(m.wait_ns(), std::max<std::uint64_t>(kBlockNs + 40 * kMs, 50 * kMs));
  EXPECT_EQ(log.count("sound has come on time: the mixer waits less"), 1U);
}

TEST(MixerClock, FarTooLateSoundIsTimedByItsArrivalUntilItComesOnTimeAgain) {
  base::testing::LogCapture log("ziroraraz::mix");
  Mixer m(kRate, 40 * kMs);
  m.ensure_source(1, SourceAudio{});
  std::vector<MixBlock> out;
  (void)m.render_until(kT0, out);
  push(m, 1, constant(480, 0, 0), kT0 - 400 * kMs);
  EXPECT_NEAR(static_cast<double>(m.find(1)->late_offset_ns), 400.0 * kMs, 1.0 * kMs);
  EXPECT_EQ(log.count("came far too late"), 1U);
  // 20 ms behind fits in the 40 ms wait, so the offset goes back to 0 with this one block.
  push(m, 1, constant(480, 0, 0), kT0 - 20 * kMs);
  EXPECT_EQ(m.find(1)->late_offset_ns, 0U);
  EXPECT_EQ(log.count("comes on time again"), 1U);
}

TEST(MixerClock, GapsUpToTwoSecondsAreFilledWithSilenceAndSmallOffsetsCountAsContinuous) {
  struct Case {
    std::int64_t offset_ms;
    std::int64_t sync_change_ms;
    std::size_t padding;
  };
  // At 48 kHz a 100 ms gap takes 4,800 frames of silence. 3,000 ms is too long and 30 ms too short
  // to be padded. In the last case the stamp is continuous and the sync change alone makes the 20
  // ms gap, which is filled with 960 frames although it is shorter than 30 ms.
  const Case cases[] = {{100, 0, 4'800}, {3'000, 0, 0}, {30, 0, 0}, {20, 20, 960}};
  for (const Case& c : cases) {
    Mixer m(kRate, 0);
    m.ensure_source(1, SourceAudio{});
    push(m, 1, constant(1024, 0.1F, 0.1F), kT0);
    const std::uint64_t x = kT0 + 1024 * 1'000'000'000ULL / kRate;
    SourceAudio a;
    a.sync_ns = c.sync_change_ms * static_cast<std::int64_t>(kMs);
    m.ensure_source(1, a);
    // The sync change is taken off the stamp, so that stamp plus sync lands offset_ms after x, the
    // end of the first block.
    push(m, 1, constant(1024, 0.1F, 0.1F), x + static_cast<std::uint64_t>(c.offset_ms - c.sync_change_ms) * kMs);
    EXPECT_EQ(queued(m, 1), 2048 + c.padding) << c.offset_ms;
  }
}

TEST(MixerClock, AClockJumpEmptiesEveryQueueButKeepsLateOffsets) {
  base::testing::LogCapture log("ziroraraz::mix");
  Mixer m(kRate, 40 * kMs);
  m.ensure_source(1, SourceAudio{});
  std::vector<MixBlock> out;
  (void)m.render_until(kT0, out);
  push(m, 1, constant(480, 0, 0), kT0 - 500 * kMs);
  const std::uint64_t offset = m.find(1)->late_offset_ns;
  // Puts sound in the queue before the jump, so that finding the queue empty afterwards proves
  // something.
  push(m, 1, constant(4'800, 0, 0), kT0 - 490 * kMs);
  ASSERT_TRUE(m.find(1)->queue_start);
  out.clear();
  const std::uint64_t later = kT0 + 15'000 * kMs;
  (void)m.render_until(later, out);
  EXPECT_EQ(log.count("the clock jumped: the mix starts again from now"), 1U);
  EXPECT_EQ(out.size(), 1U);
  // The one block mixed after the jump ends exactly one wait before the new time; the 15 s in
  // between are not mixed.
  EXPECT_EQ(out[0].start_ns, later - m.wait_ns() - kBlockNs);
  EXPECT_EQ(m.find(1)->late_offset_ns, offset);
  EXPECT_FALSE(m.find(1)->queue_start);
}

TEST(MixerClock, AQueueKeepsOnlyItsNewestFiveSeconds) {
  Mixer m(kRate, 0);
  m.ensure_source(1, SourceAudio{});
  const std::vector<float> second = constant(48'000, 0.1F, 0.1F);
  // Six seconds make 288,000 frames; the oldest 48,000 are dropped, which moves the queue's start
  // on by one second.
  for (std::uint64_t s = 0; s < 6; ++s) push(m, 1, second, kT0 + s * 1'000 * kMs);
  EXPECT_EQ(queued(m, 1), 240'000U);
  EXPECT_EQ(*m.find(1)->queue_start, kT0 + 1'000 * kMs);
}

TEST(MixerClock, ASlowSourceClockIsFollowedAfterTenSecondsAtItsDrift) {
  struct Case {
    double ppm;
    double want_ratio;
  };
  // At 100 ppm the 10 ms blocks are stamped about 10.001 ms apart, so the sound has to be
  // stretched by 1.0001. At 5,000 ppm a full correction would be about 1.005, but the ratio stops
  // at 1.002.
  const Case cases[] = {{100, 1.0001}, {5'000, 1.002}};
  for (const Case& c : cases) {
    Mixer m(kRate, 0);
    m.ensure_source(1, SourceAudio{});
    const std::vector<float> block(2 * 441, 0.0F);
    bool followed_before_ten = false;
    for (int k = 0; k < 6'000; ++k) {  // 60 s of 10 ms blocks at 44.1 kHz, stamped by a faster clock
      const double t = k * 0.01 / (1 - c.ppm * 1e-6);
      m.queue_source_sound(1, block, 2, 44'100, kT0 + static_cast<std::uint64_t>(t * 1e9));
      if (k < 1'000 && m.find(1)->drift.following) followed_before_ten = true;
    }
    EXPECT_FALSE(followed_before_ten) << c.ppm;
    EXPECT_TRUE(m.find(1)->drift.following) << c.ppm;
    EXPECT_NEAR(m.find(1)->drift.ratio, c.want_ratio, 5e-5) << c.ppm;
  }
}

TEST(MixerResampling, AnotherRateGetsAResamplerAtOnceAndReachesNoTap) {
  Mixer m(kRate, 0);
  m.ensure_source(1, SourceAudio{});
  auto tap = std::make_shared<SourceTap>();
  m.add_source_tap(tap, 1);
  const std::vector<float> block(2 * 441, 0.25F);
  m.queue_source_sound(1, block, 2, 44'100, kT0);
  ASSERT_TRUE(m.find(1)->resampler);
  EXPECT_EQ(queued(m, 1), 0U);  // waits for a whole chunk of 480 input frames
  m.queue_source_sound(1, block, 2, 44'100, kT0 + 10 * kMs);
  EXPECT_GT(queued(m, 1), 0U);
  EXPECT_TRUE(tap->samples().empty());
}

TEST(MixerResampling, ATapHearsTheNewestThirtySecondsInMono) {
  Mixer m(kRate, 0);
  m.ensure_source(1, SourceAudio{});
  auto tap = std::make_shared<SourceTap>();
  m.add_source_tap(tap, 1);
  const std::vector<float> second = constant(48'000, 0.2F, 0.4F);
  for (std::uint64_t s = 0; s < 31; ++s) push(m, 1, second, kT0 + s * 1'000 * kMs);
  EXPECT_EQ(tap->samples().size(), 30U * kRate);
  EXPECT_FLOAT_EQ(tap->samples().back(), 0.3F);
}

TEST(MixerResampling, ARateChangeFadesAcrossTheSeamAndThenGoesStraightIn) {
  Mixer m(kRate, 0);
  m.ensure_source(1, SourceAudio{});
  const std::vector<float> slow(2 * 4'410, 0.5F);
  m.queue_source_sound(1, slow, 2, 44'100, kT0);
  const std::size_t before = queued(m, 1);
  ASSERT_GT(before, 96U);
  m.queue_source_sound(1, constant(1'024, 0.5F, 0.5F), 2, kRate, kT0 + 100 * kMs);
  EXPECT_FALSE(m.find(1)->resampler);
  const MixerSource& s = *m.find(1);
  const std::size_t total = s.input.size() / 2;
  // The new sound is the last 1,024 frames of the queue, so total - 1024 is the first frame after
  // the seam.
  EXPECT_EQ(s.input.at(2 * (total - 1024)), 0.0F);  // the new sound fades in from 0
  EXPECT_NEAR(s.input.at(2 * (total - 1)), 0.5F, 1e-6F);
}

}  // namespace
}  // namespace corvalith::ziroraraz
