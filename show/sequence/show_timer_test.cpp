/*
 * Tests the countdown at two levels. The pure count is called directly with made-up times, so each
 * boundary can be hit to the millisecond. The timer task then runs on the real runtime with a
 * manual clock, and the test moves that clock only while the task is asleep on it.
 */
#include "show/sequence/show_timer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "base/async/runtime.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/testing/show_testing.hpp"

namespace corvalith::show {
namespace {

using namespace std::chrono_literals;
using core::ShowStage;

engine::ShowState counting(std::chrono::milliseconds remaining, std::int64_t last_tick) {
  engine::ShowState s;
  s.stage = ShowStage::Countdown;
  s.countdown = engine::ShowCountdown{remaining, last_tick};
  s.session = core::ShowSession{};
  // A value no count would produce here, so a check for 1 proves the end time wasn't touched.
  s.session->countdown_ends_at = 1;
  return s;
}

// The gap is exclusive: 5000 ms still counts in full and leaves 15000, while 5001 ms counts as one
// second and leaves 19000. A pass of 25 s with 20 s to go is also held up, so the show doesn't
// jump to zero.
TEST(CountCountdown, APassCountsWhatElapsedUnlessTheProgramWasHeldUp) {
  struct Case {
    std::int64_t elapsed;
    std::int64_t left;
    bool reanchored;
  };
  // 20 s to go, counted at steady 100000 + elapsed; the wall clock reads 5000.
  for (const auto& c : {Case{1000, 19000, false}, Case{5000, 15000, false}, Case{5001, 19000, true},
                        Case{60000, 19000, true}, Case{-300, 20000, false}, Case{25000, 19000, true}}) {
    SCOPED_TRACE(c.elapsed);
    auto s = counting(20s, 100000);
    bool reanchored = false;
    EXPECT_EQ(count_countdown(s, 100000 + c.elapsed, 5000, reanchored), c.left);
    EXPECT_EQ(reanchored, c.reanchored);
    EXPECT_EQ(s.countdown->last_tick, 100000 + c.elapsed);
    EXPECT_EQ(s.session->countdown_ends_at, c.reanchored ? 5000 + c.left : 1);
  }
  // Never below zero.
  auto s = counting(500ms, 0);
  bool reanchored = false;
  // 2000 ms is within the gap and counts in full; 500 - 2000 is cut off at 0.
  EXPECT_EQ(count_countdown(s, 2000, 0, reanchored), 0);
}

TEST(CountCountdown, NothingCountsOutsideARunningCountdown) {
  bool reanchored = false;
  auto pre_show = counting(5s, 0);
  pre_show.stage = ShowStage::PreShow;
  EXPECT_EQ(count_countdown(pre_show, 1000, 0, reanchored), std::nullopt);
  auto claimed = counting(5s, 0);
  claimed.at_zero_token = 3;
  EXPECT_EQ(count_countdown(claimed, 1000, 0, reanchored), std::nullopt);
  EXPECT_EQ(claimed.countdown->remaining, 5s);
  auto cleared = counting(5s, 0);
  cleared.countdown.reset();
  EXPECT_EQ(count_countdown(cleared, 1000, 0, reanchored), std::nullopt);
}

class ShowTimer : public testing::ShowFixture {
 protected:
  void SetUp() override {
    clock_ = manual_;
    ShowFixture::SetUp();
  }
  bool wait_for_stage(ShowStage stage) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (state().stage != stage) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
};

TEST_F(ShowTimer, TheCountdownRunsOutOnTheEnginesClockAndTheShowGoesLive) {
  // Both actions at zero are off, so going live needs no rig.
  configure({.at_zero = {.switch_scene = false, .marker = false}});
  put_show(ShowStage::Countdown);  // 5 s
  auto timer = async::spawn_abortable(runtime_.executor(), "show timer", run_show_timer(engine_));

  for (int second = 0; second < 4; ++second) {
    // Advancing before the task sleeps would merge two steps into one pass.
    ASSERT_TRUE(manual_->wait_for_sleepers(1));
    manual_->advance(1000);
  }
  ASSERT_TRUE(manual_->wait_for_sleepers(1));
  EXPECT_EQ(state().stage, ShowStage::Countdown);
  manual_->advance(1000);
  EXPECT_TRUE(wait_for_stage(ShowStage::Live));
  EXPECT_EQ(state().session->phase, core::SessionPhase::Live);

  timer.abort();
  // The task must have ended before the fixture's engine goes away.
  EXPECT_TRUE(timer.wait_until_finished(10s));
}

}  // namespace
}  // namespace corvalith::show
