// The runtime, its blocking pool, whichever-first and thread names.
#include "base/async/runtime.hpp"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/async/blocking.hpp"
#include "base/async/first_of.hpp"
#include "base/async/notify.hpp"
#include "base/async/queue.hpp"
#include "base/async/testing.hpp"
#include "base/async/thread_name.hpp"
#include "base/testing/log_capture.hpp"

namespace corvalith::async {
namespace {

using namespace std::chrono_literals;
using base::testing::LogCapture;
using testing::ManualContext;

// An error type with a to_text() of its own, found through its namespace, so describe_error()
// takes that branch: Refused{"disk full"} is logged as "refused: disk full".
struct Refused {
  std::string why;
};
std::string to_text(const Refused& r) { return "refused: " + r.why; }

// Covers the three ways a task can end: an expected holding an error is logged as a warning by
// report_result(), an escaped exception as an error by the completion handler, and a good value
// not at all.
TEST(Runtime, ATaskThatEndsWithAnErrorOrThrowsIsLogged) {
  LogCapture log;
  ManualContext io;
  spawn(io.executor(), "housekeeping", []() -> Task<std::expected<void, Refused>> {
    co_return std::unexpected(Refused{"disk full"});
  }());
  spawn(io.executor(), "daily backup", []() -> Task<void> {
    throw std::runtime_error("no space");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would be thrown
    // by the call itself, before spawn() had a task.
    co_return;
  }());
  spawn(io.executor(), "polls", []() -> Task<std::expected<int, Refused>> { co_return 1; }());
  io.settle();
  EXPECT_TRUE(log.contains("warning [corvalith::async] a task ended with an error "
                           "task=housekeeping error=refused: disk full"));
  EXPECT_TRUE(log.contains("error [corvalith::async] a task stopped unexpectedly "
                           "task=daily backup error=no space"));
  EXPECT_FALSE(log.contains("polls"));
}

TEST(Runtime, AnAbortedTaskStopsAtItsWaitWithoutAnErrorLine) {
  LogCapture log;
  Runtime runtime({.workers = 2});
  Notify never;
  // The sender moves into the task below, so the receiver can tell from the end of the queue that
  // the task's frame is gone.
  auto [tx, rx] = bounded_queue<int>(1);
  AbortHandle handle = spawn_abortable(runtime.executor(), "viewers",
                                       [](Notify& n, QueueSender<int> done) -> Task<void> {
                                         co_await n.wait();
                                         (void)co_await done.send(1);  // never reached
                                       }(never, std::move(tx)));
  // Nothing raises the signal, so the task can't have ended before the abort.
  EXPECT_FALSE(handle.is_finished());
  handle.abort();
  // The aborted task drops its sender, which ends the queue.
  auto got = block_on(runtime.executor(), rx.recv());
  // The outer expected tells that block_on() saw no exception; the optional inside it is the
  // answer of recv().
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::nullopt);
  runtime.shutdown();
  EXPECT_TRUE(handle.is_finished());
  // A requested stop is logged at debug level with a text that doesn't contain this word.
  EXPECT_FALSE(log.contains("error"));
  handle.abort();  // after the end: nothing happens
}

TEST(Runtime, BlockOnAnswersTheTaskOrItsEscapedException) {
  Runtime runtime({.workers = 1});
  EXPECT_EQ(block_on(runtime.executor(), []() -> Task<int> { co_return 42; }()), 42);
  // The exception escapes store_result() as well, so the optional in block_on() stays empty and
  // the caller gets what() as the message of an InternalError.
  auto failed = block_on(runtime.executor(), []() -> Task<int> {
    throw std::runtime_error("broken");
    co_return 0;
  }());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "broken");
}

TEST(Runtime, WorkersAreNamedAndStartedOnePerCoreByDefault) {
  // Default options leave `workers` at 0, which the constructor replaces by
  // default_worker_count().
  Runtime runtime;
  EXPECT_EQ(runtime.worker_count(), default_worker_count());
  auto name = block_on(runtime.executor(), []() -> Task<std::string> {
    co_return std::string(current_thread_name());
  }());
  // Only the start of the name is fixed, because whichever worker picks the task up adds its own
  // number.
  EXPECT_TRUE(name->starts_with("corvalith-async-")) << *name;
}

TEST(SpawnBlocking, RunsTheJobOffTheWorkersAndAnswersItsValueOrFailure) {
  Runtime runtime({.workers = 1});
  // Two layers come back: the outer expected is block_on()'s, the inner one is spawn_blocking()'s
  // and holds the job's value or its failure. With a single worker, a job run on it would show
  // that worker's name.
  auto where = block_on(runtime.executor(), spawn_blocking([] {
    return std::string(current_thread_name());
  }));
  ASSERT_TRUE(where->has_value()) << where->error().message;
  EXPECT_EQ(where->value(), "corvalith-blocking");

  auto failed = block_on(runtime.executor(), spawn_blocking([]() -> int {
    throw std::runtime_error("database is locked");
  }));
  // The job's exception is turned into the inner error, so the outer expected still holds a value
  // here.
  ASSERT_FALSE(failed->has_value());
  // The message names the task between these two parts, and the test leaves that piece open.
  EXPECT_TRUE(failed->error().message.starts_with("task ")) << failed->error().message;
  EXPECT_TRUE(failed->error().message.ends_with(" panicked with message \"database is locked\""))
      << failed->error().message;

  auto done = block_on(runtime.executor(), spawn_blocking([] {}));
  EXPECT_TRUE(done->has_value());
}

// The two jobs can only succeed together. If the second waited for the first to finish, the first
// would time out after 10 s with the count at 1 and answer false.
TEST(SpawnBlocking, EachJobGetsAThreadSoJobsNeverWaitBehindEachOther) {
  Runtime runtime({.workers = 1});
  std::mutex mutex;
  std::condition_variable arrived;
  int count = 0;
  // Each job returns true only if the other one runs at the same time.
  auto job = [&] {
    std::unique_lock lock(mutex);
    ++count;
    arrived.notify_all();
    // Waiting releases the mutex, which lets the other job in to raise the count. The job that
    // arrives second finds the count at 2 and doesn't wait.
    return arrived.wait_for(lock, 10s, [&] { return count == 2; });
  };
  // The lambda captures nothing and takes what it needs as parameters, which are kept in the
  // coroutine frame. A capture would stay in the lambda object instead.
  auto run_one = [](QueueSender<bool> out, decltype(job) j) -> Task<void> {
    auto answer = co_await spawn_blocking(j);
    (void)co_await out.send(answer.value());
  };
  auto both = block_on(runtime.executor(), [&]() -> Task<bool> {
    auto [tx, rx] = bounded_queue<bool>(2);
    // This is the strand of the block_on() task. spawn() gives each of the two tasks a strand of
    // its own on the same context.
    const Executor executor = co_await asio::this_coro::executor;
    spawn(executor, "first", run_one(tx, job));
    // The first task got a copy and this one takes the original. No sender stays behind in this
    // coroutine, so the loop below ends when both tasks are gone.
    spawn(executor, "second", run_one(std::move(tx), job));
    bool ok = true;
    while (auto one = co_await rx.recv()) ok = ok && *one;
    co_return ok;
  }());
  EXPECT_EQ(both, true);
}

TEST(SpawnBlocking, ACallerThatStopsWaitingLeavesTheJobToFinish) {
  Runtime runtime({.workers = 1});
  std::latch release(1);
  std::atomic<bool> ran{false};
  auto got = block_on(runtime.executor(),
                      with_timeout(spawn_blocking([&] {
                                     release.wait();
                                     ran = true;
                                   }),
                                   1ms));
  // The latch still holds the job at this point, so the time limit is the only thing that can end
  // the wait.
  EXPECT_EQ(*got, std::unexpected(TimedOut{}));
  // The job refers to locals that are destroyed before `runtime`, so it is released and the
  // runtime shut down here, not in the destructor. The release comes first, or shutdown() would
  // sit out its time limit waiting for the job.
  release.count_down();
  runtime.shutdown();  // the pool finishes running jobs before it goes
}

TEST(FirstOf, AnswersTheFirstToEndAndCancelsTheOther) {
  ManualContext io;
  Notify never;
  auto won = io.start(first_of(never.wait(), []() -> Task<int> { co_return 5; }()));
  io.settle();
  ASSERT_TRUE(won->has_value());
  // The result is a variant whose index gives the branch that ended first: 1 is the second
  // argument, which answers 5 while the other still waits.
  EXPECT_EQ((*won)->index(), 1u);
  EXPECT_EQ(std::get<1>(**won), 5);
  // The cancelled waiter left the signal: the next raise is stored for a later wait.
  never.raise();
  // Had the cancelled wait stayed registered, it could have used up the raise, and this wait would
  // not finish.
  auto later = io.start(never.wait());
  io.settle();
  EXPECT_TRUE(*later);
}

TEST(WithTimeout, GivesUpOnAWaitThatNeverEndsAndPassesAnAnswerThrough) {
  ManualContext io;
  Notify never;
  auto timed_out = io.start(with_timeout(never.wait(), 1ms));
  // The limit needs real time to pass, so the context is run until the answer is there instead of
  // being settled once.
  io.run_until([&] { return timed_out->has_value(); });
  EXPECT_EQ(**timed_out, std::unexpected(TimedOut{}));

  // A limit of an hour can't be what ends this wait, so the 3 must come from the task.
  auto answered = io.start(with_timeout([]() -> Task<int> { co_return 3; }(), 1h));
  io.settle();
  EXPECT_EQ(**answered, 3);
}

TEST(ThreadName, ShortensLongNamesForTheSystem) {
  struct Case {
    std::string_view name;
    std::string_view os;
  };
  // Linux keeps at most 15 bytes of a thread name. A name that fits stays whole; otherwise
  // "corvalith-" shrinks to "cv-" and the rest is cut. The limit counts bytes: "cv-löwenzahn-x"
  // has 14 characters but exactly 15 bytes, while "cv-abcdefghijk" stops at 14 because the
  // two-byte é would end at 16.
  constexpr Case kCases[] = {
      {"corvalith-log", "corvalith-log"},
      {"corvalith-liveness", "cv-liveness"},
      {"corvalith-autoconfig-shutdown", "cv-autoconfig-s"},
      {"whisper captions", "whisper caption"},
      {"corvalith-löwenzahn-x", "cv-löwenzahn-x"},
      {"corvalith-abcdefghijkélan", "cv-abcdefghijk"},  // never half a character
  };
  for (const auto& c : kCases) EXPECT_EQ(os_thread_name(c.name), c.os) << c.name;
}

TEST(ThreadName, TheSystemGetsTheShortFormAndTheLogsKeepTheFullName) {
  std::string system_name;
  std::string full_name;
  // The thread writes to the two strings by reference; join() makes sure it is done before they
  // are compared.
  start_thread("corvalith-autoconfig-shutdown", [&] {
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    system_name = buffer;
    full_name = std::string(current_thread_name());
  }).join();
  EXPECT_EQ(system_name, "cv-autoconfig-s");
  EXPECT_EQ(full_name, "corvalith-autoconfig-shutdown");
}

}  // namespace
}  // namespace corvalith::async
