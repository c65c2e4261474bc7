// The capture window on a real runtime, its 30 s shortened: the shortcuts are let
// go once per opening, taken back once per closing, and only the watcher that
// finds its own deadline passed closes the window.
#include "apps/desktop/system/hotkey_capture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "base/async/runtime.hpp"

namespace corvalith::desktop {
namespace {

using std::chrono::milliseconds;

class HotkeyCaptureTest : public ::testing::Test {
 protected:
  std::shared_ptr<HotkeyCapture> capture(milliseconds window, milliseconds watch) {
    return std::make_shared<HotkeyCapture>(
        runtime_.executor(),
        HotkeyCaptureActions{.let_go = [this] { ++let_go_; }, .take_back = [this] { ++taken_back_; }},
        HotkeyCaptureTimes{.window = window, .watch = watch});
  }
  async::Runtime runtime_;
  std::atomic<int> let_go_{0};
  std::atomic<int> taken_back_{0};
};

TEST_F(HotkeyCaptureTest, AFieldThatNeverStopsWaitingGetsTheShortcutsBackAfterTheWatch) {
  auto c = capture(milliseconds(100), milliseconds(150));
  c->capture(true);
  EXPECT_TRUE(c->is_open());
  EXPECT_EQ(let_go_, 1);
  std::this_thread::sleep_for(milliseconds(600));
  EXPECT_FALSE(c->is_open());
  EXPECT_EQ(taken_back_, 1);
}

TEST_F(HotkeyCaptureTest, AnotherWaitMovesTheDeadlineAndTheEarlierWatcherLeavesItAlone) {
  auto c = capture(milliseconds(1000), milliseconds(1100));
  c->capture(true);
  std::this_thread::sleep_for(milliseconds(500));
  c->capture(true);
  EXPECT_EQ(let_go_, 1) << "the shortcuts are already let go";
  std::this_thread::sleep_for(milliseconds(800));  // the first watcher has woken
  EXPECT_TRUE(c->is_open());
  EXPECT_EQ(taken_back_, 0);
  std::this_thread::sleep_for(milliseconds(900));
  EXPECT_FALSE(c->is_open());
  EXPECT_EQ(taken_back_, 1);
}

TEST_F(HotkeyCaptureTest, StoppingTakesTheShortcutsBackOnceAndOnlyWhenTheyWereLetGo) {
  auto c = capture(milliseconds(100), milliseconds(150));
  c->capture(false);
  EXPECT_EQ(taken_back_, 0);
  c->capture(true);
  c->capture(false);
  EXPECT_FALSE(c->is_open());
  EXPECT_EQ(taken_back_, 1);
  std::this_thread::sleep_for(milliseconds(400));  // the watcher finds the window closed
  EXPECT_EQ(taken_back_, 1);
  EXPECT_EQ(let_go_, 1);
}

}  // namespace
}  // namespace corvalith::desktop
