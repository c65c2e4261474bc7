/*
 * Checks how lost frames are given a cause, how warnings are spaced, how the load level moves and
 * how the last minute is read back. No engine, clock or card is needed: the tests fill the
 * counters of a FramePacing or MissHistory by hand and pass the time in as a number. State carries
 * over between calls on one object, so the order of calls within a test is part of what it checks.
 */
#include "ziroraraz/engine/frame/frame_pacing.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kPeriod = 33'333'333;  // 30 frames a second
constexpr std::uint64_t kSec = 1'000'000'000;

// `skipped` is a running total, not this frame's share: passing the same number again means no new
// skips.
FrameMissInput frame(std::uint64_t missed, std::uint64_t now, std::uint64_t skipped = 0, ViewWindows views = {}) {
  return {missed, kPeriod, now, skipped, views, 0, 0};
}

TEST(FramePacing, LossesAreSetAgainstWhatTheFrameBeforeSpent) {
  struct Case {
    std::uint64_t encode_us, gpu_wait_us;
    const char* why;
    std::uint64_t render, held, gpu;
  } cases[] = {
      {46'666, 0, "encoder fell behind", 0, 2, 0},      // encoding took 70% of the two periods
      {0, 40'000, "waiting for the GPU", 2, 0, 2},      // the card wait took 60%
      {0, 26'666, "render fell behind", 2, 0, 0},       // 40%
  };
  for (const auto& c : cases) {
    FramePacing p;
    const auto t = 100 * kSec;
    p.encode_us_total = c.encode_us;
    p.gpu_wait_us_total = c.gpu_wait_us;
    // Late periods are blamed on the time spent by the frame before, so the spending has to be
    // taken in by one call before the losses arrive in the next.
    EXPECT_FALSE(classify_missed_frames(p, frame(0, t)));  // the frame that spent it
    const auto w = classify_missed_frames(p, frame(2, t + kPeriod));
    ASSERT_TRUE(w) << c.why;
    EXPECT_EQ(w->why, c.why);
    EXPECT_EQ(p.render_missed_total, c.render) << c.why;
    EXPECT_EQ(p.held_missed_total, c.held) << c.why;
    EXPECT_EQ(p.gpu_missed_total, c.gpu) << c.why;
    const auto& s = p.history.slots[(t + kPeriod) / kSec % 60];
    EXPECT_EQ(s.render + s.held, 2U);
    EXPECT_EQ(s.gpu, c.gpu);
  }
}

TEST(FramePacing, SkippedFramesAloneAndTheFiveSecondThrottle) {
  FramePacing p;
  p.encoder_ms = 41.5F;  // an encoder on its own thread, slower than the 33 ms period
  const auto t = 100 * kSec;
  auto w = classify_missed_frames(p, frame(0, t, 3));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->why, "encoder fell behind");
  EXPECT_EQ(w->encode_skipped, 3U);
  EXPECT_EQ(w->encode_ms, 41.5F) << "the encoder's own pace, not the frame's hand-over";
  EXPECT_EQ(p.history.slots[100 % 60].skipped, 3U);
  EXPECT_EQ(p.encode_skipped_total, 3U);

  EXPECT_FALSE(classify_missed_frames(p, frame(1, t + kSec, 3)));
  EXPECT_FALSE(classify_missed_frames(p, frame(2, t + 4 * kSec, 3)));
  // This frame lost nothing itself. The 1 + 2 periods lost during the silence bring the warning,
  // and since the skip total still stands at 3, the encoder is no longer the cause.
  w = classify_missed_frames(p, frame(0, t + 5 * kSec, 3));
  ASSERT_TRUE(w) << "five seconds after the last warning";
  EXPECT_EQ(w->render_missed, 3U) << "the losses in between are in the next warning";
  EXPECT_EQ(w->why, "render fell behind");
}

TEST(FramePacing, LossesNearAViewChange) {
  const auto t = 100 * kSec;
  FramePacing shown;
  (void)classify_missed_frames(shown, frame(1, t, 0, {1, t - 10 * kSec}));
  EXPECT_EQ(shown.history.slots[100 % 60].near_view_change, 1U) << "a view shown 10 s ago, still shown";
  FramePacing closed;
  (void)classify_missed_frames(closed, frame(1, t, 0, {0, t - 3 * kSec}));
  EXPECT_EQ(closed.history.slots[100 % 60].near_view_change, 0U) << "the last view closed 3 s ago";
}

TEST(FramePacing, LoadLevelFollowsForcedWaitsForTheCard) {
  FramePacing p;
  // Plants a whole window's forced waits at its first frame, then runs all 60 frames, so the level
  // returned is the one set as the window closes.
  const auto window = [&](std::uint32_t waits) {
    std::uint8_t level = 0;
    for (int i = 0; i < 60; ++i) {
      if (i == 0) p.forced_gpu_waits_window = waits;
      level = step_load_level(p);
    }
    return level;
  };
  // 11 waits in 60 frames change nothing; 12, one frame in five, raise the level.
  EXPECT_EQ(window(11), 0);
  EXPECT_EQ(window(12), 1);
  EXPECT_EQ(window(30), 2);
  EXPECT_EQ(window(30), 2) << "2 is the ceiling";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(window(0), 2);
  EXPECT_EQ(window(0), 1) << "five calm windows in a row lower it one step";
}

TEST(FramePacing, TheLastMinutePerSecond) {
  MissHistory h;
  h.second = 100;
  h.slots[100 % 60] = {1, 2, 3, 4, 5};
  h.slots[99 % 60] = {std::numeric_limits<std::uint32_t>::max(), 5, 0, 0, 0};
  // 41 and 101 share slot 41, so a reader that went by slot alone would report these 7 losses for
  // second 101.
  h.slots[41 % 60] = {7, 0, 0, 0, 0};  // second 41 is more than a minute before 101
  const auto stats = frame_stats_of(h, 101 * kSec + 5);
  EXPECT_EQ(stats.per_second[59], 0U) << "second 101 isn't in the history yet";
  // 1 + 2 + 3: the near-view-change and gpu counts stay out of the sum.
  EXPECT_EQ(stats.per_second[58], 6U);
  EXPECT_EQ(stats.per_second[57], std::numeric_limits<std::uint32_t>::max()) << "saturates";
  EXPECT_EQ(stats.totals, (std::array<std::uint64_t, 5>{std::numeric_limits<std::uint32_t>::max() + 1ULL, 7, 3, 4, 5}));

  FramePacing p;
  p.history = h;
  for (int i = 0; i < 100; ++i) (void)classify_missed_frames(p, frame(0, (200 + i) * kSec));
  EXPECT_EQ(p.history.second, 100U) << "no losses leave the history untouched";
  (void)classify_missed_frames(p, frame(1, 161 * kSec));
  EXPECT_EQ(p.history.slots[100 % 60], MissSecond{}) << "a minute later the old seconds' slots are cleared";
  // 61 seconds have passed since second 100, so the 7 left in slot 41 must be gone before the new
  // loss is counted: 1, not 8.
  EXPECT_EQ(p.history.slots[161 % 60], (MissSecond{1, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
