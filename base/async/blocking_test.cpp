// The end of the runtime while blocking jobs are still running. Run under ThreadSanitizer
// (the tsan preset) these are also the check that no job reaches the runtime after its end.
#include "base/async/blocking.hpp"

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"

namespace corvalith::async {
namespace {

using namespace std::chrono_literals;
using base::testing::LogCapture;

constexpr std::string_view kLeftBehind =
    "warning [corvalith::async] the runtime ended with blocking jobs still running; their results are dropped jobs=";
constexpr std::string_view kDroppedLate =
    "debug [corvalith::async] a blocking job finished after the runtime ended; its result is dropped";

template <typename Done>
bool eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Counts the job closures still alive. A job left behind is destroyed last, after its line, so
// once none is alive no pool thread touches the test (or its log capture) again.
struct LiveJobs {
  std::atomic<int> count{0};
  std::shared_ptr<void> token() {
    ++count;
    return std::shared_ptr<void>(nullptr, [this](void*) { --count; });
  }
};

// The jobs the runtime's ends left behind, as their warnings count them.
std::size_t jobs_left_behind(const LogCapture& log) {
  std::size_t count = 0;
  for (const auto& line : log.lines()) {
    if (line.starts_with(kLeftBehind)) count += std::stoul(line.substr(kLeftBehind.size()));
  }
  return count;
}

// Awaits one job and ignores its answer, as a task at quit would.
template <typename F>
Task<void> await_job(F job) {
  (void)co_await spawn_blocking(std::move(job));
}

// One blocking job after another until the pool refuses one, like housekeeping's steps.
Task<void> job_after_job(std::latch& started, LiveJobs& live) {
  for (bool first = true;; first = false) {
    auto step = [&started, first, alive = live.token()] {
      if (first) started.count_down();
      std::this_thread::sleep_for(1ms);
      return 1;
    };
    auto answer = co_await spawn_blocking(std::move(step));
    if (!answer) co_return;
  }
}

TEST(RuntimeEnd, WaitsForARunningJobBeforeStoppingTheWorkers) {
  Runtime runtime({.workers = 1});
  std::latch started(1);
  std::atomic<bool> finished{false};
  auto job = [&] {
    started.count_down();
    std::this_thread::sleep_for(50ms);
    finished = true;
  };
  spawn(runtime.executor(), "save", await_job(job));
  started.wait();
  runtime.shutdown();
  EXPECT_TRUE(finished);
}

TEST(RuntimeEnd, AJobThatOutlivesTheWaitIsLeftBehindAndDropsItsAnswer) {
  LogCapture log;
  LiveJobs live;
  std::latch started(1);
  std::binary_semaphore release(0);
  std::atomic<bool> finished{false};
  auto job = [&, alive = live.token()] {
    started.count_down();
    // Bounded, so that a runtime that waits for the job fails the test instead of hanging it.
    (void)release.try_acquire_for(5s);
    finished = true;
    return std::string("rows");
  };
  auto runtime = std::make_unique<Runtime>(RuntimeOptions{.workers = 1, .blocking_wait_at_end = 20ms});
  spawn(runtime->executor(), "store read", await_job(std::move(job)));
  started.wait();
  runtime.reset();  // ended and destroyed with the job still running
  EXPECT_FALSE(finished);
  EXPECT_EQ(log.count(std::string(kLeftBehind) + "1"), 1u);

  release.release();
  ASSERT_TRUE(eventually([&] { return live.count == 0; }));
  EXPECT_TRUE(finished);
  EXPECT_TRUE(log.contains(kDroppedLate));
}

TEST(RuntimeEnd, EndsCleanlyWhileJobsAreMidWayAgainAndAgain) {
  LogCapture log;
  LiveJobs live;
  constexpr int kRounds = 20;
  constexpr int kChains = 4;
  std::atomic<int> late_finished{0};
  for (int round = 0; round < kRounds; ++round) {
    std::latch started(kChains + 1);
    auto release = std::make_shared<std::binary_semaphore>(0);
    {
      Runtime runtime({.workers = 2, .blocking_threads = 8, .blocking_wait_at_end = 30ms});
      for (int c = 0; c < kChains; ++c) spawn(runtime.executor(), "chain", job_after_job(started, live));
      auto late = [&started, &late_finished, release, alive = live.token()] {
        started.count_down();
        (void)release->try_acquire_for(5s);
        ++late_finished;
      };
      spawn(runtime.executor(), "late", await_job(std::move(late)));
      started.wait();
    }  // ends here: the chains' jobs finish during the wait, the late one after it
    release->release();
  }
  ASSERT_TRUE(eventually([&] { return live.count == 0; }));
  EXPECT_EQ(late_finished, kRounds);
  // Every job left behind said so once done.
  EXPECT_GE(jobs_left_behind(log), static_cast<std::size_t>(kRounds));
  EXPECT_EQ(log.count(kDroppedLate), jobs_left_behind(log));
}

}  // namespace
}  // namespace corvalith::async
