#include "ziroraraz/capture/capture_frame_pacer.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kInterval = 33'333'333;  // 30 frames a second
constexpr std::uint64_t kStart = 1'000 * kMs;

TEST(CaptureFramePacer, TakesAboutEveryOtherFrameOfA60HertzSourceOnA30HertzGrid) {
  CaptureFramePacer p{.interval = kInterval};
  EXPECT_TRUE(pacer_take(p, kStart));
  EXPECT_FALSE(pacer_take(p, kStart + 20 * kMs));
  EXPECT_EQ(p.held_since, kStart + 20 * kMs);
  EXPECT_TRUE(pacer_take(p, kStart + 31 * kMs));
  EXPECT_EQ(p.scheduled, kStart + kInterval);
  EXPECT_FALSE(p.held_since.has_value());

  // Frames every 16.7 ms from there: every other one is taken, and the grid stays
  // on whole intervals from the first frame.
  std::uint64_t taken = 0;
  for (std::uint64_t i = 1; i <= 20; ++i) taken += pacer_take(p, kStart + 31 * kMs + i * 16'700'000) ? 1 : 0;
  EXPECT_EQ(taken, 10U);
  EXPECT_EQ((*p.scheduled - kStart) % kInterval, 0U);
}

TEST(CaptureFramePacer, HoldsAFrameTooSoonAfterTheLastTakingOrBeforeTheGrid) {
  CaptureFramePacer p{.scheduled = kStart, .taken_at = kStart + 20 * kMs, .interval = kInterval};
  // 30 ms after the grid time but 10 ms after the last taking (< 16.7 ms).
  EXPECT_FALSE(pacer_allows(p, kStart + 30 * kMs));
  EXPECT_TRUE(pacer_allows(p, kStart + 37 * kMs));
  // A time before the grid counts as none passed.
  EXPECT_FALSE(pacer_allows(p, kStart - 50 * kMs));
}

TEST(CaptureFramePacer, TheGridRestartsAfterAPause) {
  CaptureFramePacer p{.interval = kInterval};
  ASSERT_TRUE(pacer_take(p, kStart));
  ASSERT_TRUE(pacer_take(p, kStart + 100 * kMs));
  EXPECT_EQ(p.scheduled, kStart + 100 * kMs);
}

TEST(CaptureFramePacer, TheFrameLoopTakesAHeldFrameOnceAllowed) {
  CaptureFramePacer p{.interval = kInterval};
  EXPECT_FALSE(pacer_take_held(p, kStart));  // nothing held
  ASSERT_TRUE(pacer_take(p, kStart));
  ASSERT_FALSE(pacer_take(p, kStart + 5 * kMs));
  EXPECT_FALSE(pacer_take_held(p, kStart + 25 * kMs));
  EXPECT_TRUE(p.held_since.has_value());
  EXPECT_TRUE(pacer_take_held(p, kStart + 31 * kMs));
  EXPECT_EQ(p.scheduled, kStart + kInterval);
  EXPECT_EQ(p.taken_at, kStart + 31 * kMs);
  EXPECT_FALSE(p.held_since.has_value());
}

}  // namespace
}  // namespace corvalith::ziroraraz
