// Closing stopped destinations' tasks: waited for, cut off after the
// deadline, one id's tasks one after another, and nothing lost when a close
// is abandoned.
#include "engine/golive/close_stopped.hpp"

#include <gtest/gtest.h>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

// Has to match the text close_stopped_task logs word for word; otherwise the checks that it is
// absent would pass without testing anything.
constexpr std::string_view kCutOff = "Go live: a stopped destination did not close in time; cutting it off";

// A task that never ends by itself.
async::Task<void> stubborn() { return wait_forever(); }

// Ends far sooner than the deadlines used here, so a close sees it end by itself.
async::Task<void> quick() { co_await async::sleep_for(20ms); }

// Gives each test its own runtime and its own list of closing tasks, and runs coroutines to their
// end from the plain test body.
class CloseStopped : public ::testing::Test {
 protected:
  GoLiveTask spawn(async::Task<void> task) { return spawn_golive_task(runtime_.executor(), "test task", std::move(task)); }
  // An ASSERT in a helper leaves only the helper, so the test body goes on after a failure here.
  void run(async::Task<void> task) { ASSERT_FALSE(async::block_on(runtime_.executor(), std::move(task))); }
  // Waits for the task to unwind: one still parked on a watch when the runtime
  // goes holds its own frame through the watch's waiter and is never freed.
  void end(GoLiveTask& task) {
    // The abort has to come first: a stubborn task never ends by itself, and the wait would hang.
    task.handle.abort();
    run(wait_golive_task(task));
  }
  std::size_t held(const std::string& id) {
    return closing_->read([&](const auto& list) {
      return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [&](const ClosingTask& c) { return c.name == id; }));
    });
  }

  async::Runtime runtime_{{.workers = 2}};
  std::shared_ptr<ClosingTasks> closing_ = std::make_shared<ClosingTasks>();
};

TEST_F(CloseStopped, ATaskThatEndsIsWaitedForAndOneThatDoesntIsCutOff) {
  base::testing::LogCapture logs;
  auto ends = spawn(quick());
  run(close_stopped_task(closing_, "a", ends, std::nullopt, 2s));
  EXPECT_TRUE(ends.handle.is_finished());
  EXPECT_FALSE(logs.contains(kCutOff));

  auto stays = spawn(stubborn());
  const auto started = std::chrono::steady_clock::now();
  run(close_stopped_task(closing_, "a", stays, std::nullopt, 300ms));
  // Only a lower bound: it shows the task was given its whole deadline before the cut.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  EXPECT_TRUE(stays.handle.is_finished()) << "gone when the close returns";
  EXPECT_EQ(logs.count(kCutOff), 1u);
}

TEST_F(CloseStopped, EveryTaskOfTheIdIsClosedAndOtherIdsStay) {
  // Puts four tasks under "a", three of them stubborn. Each of those uses up the default deadline
  // of 2 s in turn, so this test takes about 6 s. The quick one has ended by the time its turn
  // comes and adds no log line, hence the count of 3.
  for (int i = 0; i < 3; ++i) track_closing_task(*closing_, "a", spawn(stubborn()));
  auto other = spawn(stubborn());
  track_closing_task(*closing_, "b", other);
  track_closing_task(*closing_, "a", spawn(quick()));
  base::testing::LogCapture logs;
  run(close_stopped_destinations(closing_, "a"));
  EXPECT_EQ(held("a"), 0u);
  EXPECT_EQ(held("b"), 1u);
  EXPECT_FALSE(other.handle.is_finished());
  EXPECT_EQ(logs.count(kCutOff), 3u) << "the three that ignore their stop, one after another";
  // The close left this one running and in the list, so the test has to end it.
  end(other);
}

TEST_F(CloseStopped, AGiveUpSignalCutsOffAtOnceAndAnAbandonedCloseKeepsTheTask) {
  base::testing::LogCapture logs;
  // The first signal is already true when the close starts and the second stays false, so one
  // signal alone must be enough. The deadline of 10 s plays no part.
  auto [tx, rx] = async::watch(true);
  auto [tx2, rx2] = async::watch(false);
  auto first = spawn(stubborn());
  run(close_stopped_task(closing_, "a", first, GiveUpSignals{rx, rx2}, 10s));
  EXPECT_TRUE(first.handle.is_finished());
  EXPECT_FALSE(logs.contains(kCutOff));

  auto second = spawn(stubborn());
  auto abandon = [&]() -> async::Task<void> {
    auto close = close_stopped_task(closing_, "a", second, std::nullopt, 10s);
    // The 50 ms timer wins against the 10 s deadline, and the unfinished close is dropped with the
    // race, which is the case CloseGuard exists for.
    auto race = async::first_of(std::move(close), async::sleep_for(50ms));
    co_await std::move(race);
  };
  run(abandon());
  EXPECT_EQ(held("a"), 1u) << "back under its id for a later close";
  EXPECT_FALSE(second.handle.is_finished());
  end(second);
}

}  // namespace
}  // namespace corvalith::engine
