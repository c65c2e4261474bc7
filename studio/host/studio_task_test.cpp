/*
 * Checks that a Studio task posted to the window's thread is either answered or withdrawn, and
 * that locks are taken in one order. The task tests run run_studio_task on a runtime's executor
 * against a WindowThread's loop. The lock tests need no window: they ask the order rule directly,
 * then take locks through a LockChain in a coroutine, and in debug builds provoke the stop on a
 * wrong order.
 */
#include "studio/host/studio_task.hpp"

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "base/testing/window_thread.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

using base::testing::WindowThread;

TEST(StudioTask, ALateStartWarnsOnlyPastTwoSeconds) {
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(late_start_ms(t0, t0 + 2s), std::nullopt);
  // Exactly 2 s is still silent and one nanosecond more warns. The wait is cut to whole
  // milliseconds, so 2.000000001 s is reported as 2000.
  EXPECT_EQ(late_start_ms(t0, t0 + 2s + 1ns), 2000U);
  EXPECT_EQ(late_start_ms(t0, t0 + 2001ms), 2001U);
  EXPECT_EQ(late_start_ms(t0, t0 - 5s), std::nullopt);  // a clock that went back
}

TEST(StudioTask, TheFirstTaskFindsNoStudioOpenAndTasksNeverNest) {
  async::Runtime runtime({.workers = 2});
  WindowThread window;
  auto first = [](StudioState& s) { return s.stage == nullptr && s.recording == std::nullopt; };
  auto fresh = async::block_on(runtime.executor(), run_studio_task(window.loop, std::move(first)));
  // The outer layer is block_on's and the next is the task's own answer; both must hold before the
  // bool inside is read.
  ASSERT_TRUE(fresh && *fresh);
  EXPECT_TRUE(fresh->value());

  // A body that reaches for the state again is refused, and its own borrow holds.
  auto nested = [](StudioState&) { return with_studio_state([](StudioState&) { return 1; }); };
  auto answer = async::block_on(runtime.executor(), run_studio_task(window.loop, std::move(nested)));
  ASSERT_TRUE(answer && *answer);
  // One layer deeper than above: the task itself succeeded, and the value it brought back is the
  // refused inner borrow.
  ASSERT_FALSE(**answer);
  EXPECT_EQ((**answer).error(), "The Studio is in the middle of another task on the window's thread.");
}

// The caller giving up and the window's thread starting race on one atomic: each
// task either ran and was answered, or never ran and was answered busy.
TEST(StudioTask, AStartAndAWithdrawalRacingResolveToExactlyOne) {
  async::Runtime runtime({.workers = 4});
  WindowThread window;
  int busy = 0;
  int answered = 0;
  for (int round = 0; round < 200; ++round) {
    std::latch held(1);
    // Parks the window's thread on the latch, so the task posted below stays queued until the
    // latch opens.
    ASSERT_TRUE(window.loop.post([&] { held.wait(); }));
    std::atomic<bool> ran{false};
    auto body = [&ran](StudioState&) {
      ran = true;
      return 7;
    };
    std::jthread release([&] {
      // Over the rounds the latch opens after 0 to 1990 microseconds, on both sides of the
      // caller's 1 ms wait, so the start and the withdrawal each get a chance to win.
      std::this_thread::sleep_for(std::chrono::microseconds(round * 10));
      held.count_down();
    });
    auto got = async::block_on(runtime.executor(), run_studio_task(window.loop, std::move(body), 1ms));
    ASSERT_TRUE(got);
    release.join();
    // Let the window's thread reach the task, if it is still queued.
    auto drain = [](StudioState&) { return 0; };
    // The latch and the flag are captured by reference, so the loop must be past both earlier jobs
    // before this round's locals go.
    ASSERT_TRUE(async::block_on(runtime.executor(), run_studio_task(window.loop, std::move(drain))));
    if (*got) {
      EXPECT_EQ(**got, 7);
      EXPECT_TRUE(ran);
      ++answered;
    } else {
      EXPECT_TRUE(got->error().starts_with("The window is busy")) << got->error();
      EXPECT_FALSE(ran);
      ++busy;
    }
  }
  EXPECT_GT(busy + answered, 0);
}

// The next lock must come strictly after the newest: skipping ahead from Encoder to StudioSwitch
// is fine, taking Encoder twice is not.
TEST(StudioLocks, TheOrderIsOneWay) {
  EXPECT_TRUE(lock_order_allows(std::nullopt, StudioLock::Encoder));
  EXPECT_TRUE(lock_order_allows(StudioLock::Outputs, StudioLock::StreamSwitch));
  EXPECT_TRUE(lock_order_allows(StudioLock::Encoder, StudioLock::StudioSwitch));
  EXPECT_FALSE(lock_order_allows(StudioLock::StudioSwitch, StudioLock::Encoder));
  EXPECT_FALSE(lock_order_allows(StudioLock::StreamSwitch, StudioLock::Outputs));
  EXPECT_FALSE(lock_order_allows(StudioLock::Encoder, StudioLock::Encoder));
}

TEST(StudioLocks, TakingThemInOrderWorksAndReleasesNewestFirst) {
  async::Runtime runtime({.workers = 2});
  StudioLocks locks;
  // The closure has a name because the coroutine reaches its captures through it and must not
  // outlive it.
  auto run = [&]() -> async::Task<bool> {
    LockChain chain(locks);
    co_await chain.take(StudioLock::Outputs);
    co_await chain.take(StudioLock::StreamSwitch);
    co_await chain.take(StudioLock::Encoder);
    const bool all = chain.holds(StudioLock::Outputs) && chain.newest() == StudioLock::Encoder;
    // Only Encoder is released by hand. The other two go with the chain when the coroutine ends,
    // which the try_lock below relies on.
    chain.release(StudioLock::Encoder);
    co_return all && chain.newest() == StudioLock::StreamSwitch;
  };
  EXPECT_TRUE(async::block_on(runtime.executor(), run()));
  // Everything was released: a second holder gets them at once.
  EXPECT_TRUE(locks.mutex(StudioLock::Outputs).try_lock());
}

#ifndef NDEBUG
TEST(StudioLocksDeathTest, AWrongOrderStopsADebugBuildAtOnce) {
  // This style runs the statement in a freshly executed process rather than a bare fork, which
  // suits code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        async::Runtime runtime({.workers = 1});
        StudioLocks locks;
        auto wrong = [&]() -> async::Task<void> {
          LockChain chain(locks);
          co_await chain.take(StudioLock::StudioSwitch);
          co_await chain.take(StudioLock::Encoder);
        };
        async::block_on(runtime.executor(), wrong());
      },
      "out of order held=studio_switch_lock wanted=encoder_lock");
}
#endif

}  // namespace
}  // namespace corvalith::studio
