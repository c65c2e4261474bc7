#include "base/async/window_loop.hpp"

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "base/async/testing.hpp"
#include "base/testing/log_capture.hpp"

namespace corvalith::async {
namespace {

using namespace std::chrono_literals;

// A headless loop on a thread of its own, as the window's thread.
struct WindowThread {
  HeadlessWindowLoop loop;
  std::jthread thread{[this] { loop.run(); }};

  ~WindowThread() {
    loop.quit();
    thread.join();
  }
};

TEST(WindowLoop, RunsClosuresInPostingOrderOnItsOwnThread) {
  Runtime runtime({.workers = 2});
  WindowThread window;
  std::vector<int> order;
  std::thread::id ran_on;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(window.loop.post([&order, i] { order.push_back(i); }));
  }
  auto answer = block_on(runtime.executor(), run_on_window(
                                                 window.loop,
                                                 [&] {
                                                   ran_on = std::this_thread::get_id();
                                                   return 42;
                                                 },
                                                 1h));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value(), 42);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ran_on, window.thread.get_id());
}

TEST(WindowLoop, AClosureNotStartedInTimeIsWithdrawnAndNeverRuns) {
  Runtime runtime({.workers = 2});
  WindowThread window;
  std::latch busy(1);
  ASSERT_TRUE(window.loop.post([&] { busy.wait(); }));  // the window's thread is held up
  std::atomic<bool> ran{false};
  auto answer = block_on(runtime.executor(),
                         run_on_window(window.loop, [&] { ran = true; }, 20ms));
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  EXPECT_EQ(to_text(answer->error()),
            "The window is busy: it didn't get to this in 0 s. Try again, or restart Corvalith "
            "if it stays stuck.");
  EXPECT_EQ(to_text(WindowError(WindowBusy{15s})),
            "The window is busy: it didn't get to this in 15 s. Try again, or restart Corvalith "
            "if it stays stuck.");
  busy.count_down();
  // Once the loop has got past the withdrawn closure, it is known not to have run.
  std::latch passed(1);
  ASSERT_TRUE(window.loop.post([&] { passed.count_down(); }));
  passed.wait();
  EXPECT_FALSE(ran);
}

TEST(WindowLoop, AStartedClosureRunsToItsEndPastTheWait) {
  Runtime runtime({.workers = 2});
  WindowThread window;
  auto answer = block_on(runtime.executor(), run_on_window(
                                                 window.loop,
                                                 [] {
                                                   // Work that outlasts the wait for the start.
                                                   std::this_thread::sleep_for(200ms);
                                                   return std::string("done");
                                                 },
                                                 // Room for a slow start on a loaded machine
                                                 // (ThreadSanitizer in CI).
                                                 100ms));
  ASSERT_TRUE(answer);
  ASSERT_TRUE(*answer);
  EXPECT_EQ(**answer, "done");
}

// One call that counts its runs: its answer, or -1 when it answered busy.
Task<int> counted_call(WindowLoop& loop, std::atomic<int>& runs, std::chrono::microseconds wait) {
  auto asking = run_on_window(loop, [&runs] { return ++runs; }, wait);
  auto answer = co_await std::move(asking);
  co_return answer ? *answer : -1;
}

// Calls whose start deadline falls while the window's thread is getting to them: each
// either ran and answered, or never ran and answered busy; none is lost or both.
TEST(WindowLoop, EachCallAtItsDeadlineEitherRunsOrAnswersBusy) {
  Runtime runtime({.workers = 4});
  WindowThread window;
  constexpr int kCalls = 200;
  std::vector<std::atomic<int>> runs(kCalls);
  auto calls = [](WindowThread& window, std::vector<std::atomic<int>>& runs) -> Task<std::vector<int>> {
    std::vector<Task<int>> pending;
    for (auto& run : runs) {
      // The window's thread is held up for about as long as each call waits.
      (void)window.loop.post([] { std::this_thread::sleep_for(50us); });
      pending.push_back(counted_call(window.loop, run, 100us));
    }
    std::vector<int> outcomes;
    for (auto& t : pending) outcomes.push_back(co_await std::move(t));
    co_return outcomes;
  };
  const auto got = block_on(runtime.executor(), calls(window, runs));
  ASSERT_TRUE(got);
  // What is still queued has run once the loop gets past this.
  std::latch passed(1);
  ASSERT_TRUE(window.loop.post([&] { passed.count_down(); }));
  passed.wait();
  for (int i = 0; i < kCalls; ++i) {
    EXPECT_EQ((*got)[i] == -1 ? 0 : 1, runs[i].load()) << "call " << i;
  }
}

TEST(WindowLoop, AnEndedLoopRefusesAtOnce) {
  Runtime runtime({.workers = 1});
  HeadlessWindowLoop loop;
  loop.quit();
  auto answer = block_on(runtime.executor(), run_on_window(loop, [] { return 1; }, 1h));
  ASSERT_FALSE(*answer);
  EXPECT_EQ(to_text(answer->error()),
            "The window isn't ready: runtime error: failed to send message to the webview");
}

// A loop that accepts a closure and drops it unrun, as a loop ending with it queued does.
struct DroppingLoop final : WindowLoop {
  std::expected<void, PostRefused> post(WindowJob job) override {
    job = nullptr;
    return {};
  }
};

TEST(WindowLoop, AClosureDroppedUnrunOrFailingAnswersThatTheWindowClosed) {
  Runtime runtime({.workers = 2});
  base::testing::LogCapture log;
  DroppingLoop dropping;
  auto dropped = block_on(runtime.executor(), run_on_window(dropping, [] { return 1; }, 1h));
  EXPECT_EQ(to_text(dropped->error()), "The window closed.");

  WindowThread window;
  auto failed = block_on(
      runtime.executor(),
      run_on_window(window.loop, []() -> int { throw std::runtime_error("x"); }, 1h));
  EXPECT_EQ(to_text(failed->error()), "The window closed.");
  EXPECT_TRUE(log.contains("a job on the window's thread stopped unexpectedly error=x"));
}

TEST(HeadlessWindowLoop, EndingDropsWhatIsQueuedAndRefusesLaterPosts) {
  HeadlessWindowLoop loop;
  auto owned = std::make_shared<int>(0);
  std::weak_ptr<int> watch = owned;
  bool ran = false;
  ASSERT_TRUE(loop.post([owned = std::move(owned), &ran] { ran = true; }));
  loop.quit();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(loop.post([] {}));
  loop.run();  // an ended loop returns at once
}

}  // namespace
}  // namespace corvalith::async
