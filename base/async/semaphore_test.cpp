/*
 * Checks that the semaphore and the mutex serve waiters in arrival order, skip those that gave up,
 * and keep working for permits that outlive the semaphore. Tasks run on a ManualContext, and
 * settling after each start fixes who waits first.
 */
#include "base/async/semaphore.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/async/first_of.hpp"
#include "base/async/notify.hpp"
#include "base/async/testing.hpp"

namespace corvalith::async {
namespace {

using testing::ManualContext;

// Logs when it enters and leaves, and keeps the lock until `go` is raised. The references must
// outlive the task.
Task<void> take_turn(Mutex& mutex, Notify& go, std::vector<std::string>& log, std::string name) {
  MutexGuard guard = co_await mutex.lock();
  log.push_back(name + " in");
  co_await go.wait();  // held across a wait
  log.push_back(name + " out");
}

TEST(Mutex, WaitersGetTheLockInArrivalOrderAndItMayBeHeldAcrossWaits) {
  ManualContext io;
  Mutex mutex;
  Notify go;
  std::vector<std::string> log;
  io.start(take_turn(mutex, go, log, "a"));
  io.settle();
  io.start(take_turn(mutex, go, log, "b"));
  io.settle();
  io.start(take_turn(mutex, go, log, "c"));
  io.settle();
  EXPECT_FALSE(mutex.try_lock().has_value());
  // Each raise lets the holder out and the next one in: the first adds "a out" and "b in", the
  // second "b out" and "c in", the third "c out".
  for (int i = 0; i < 3; ++i) {
    go.raise();
    io.settle();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in", "b out", "c in", "c out"}));
  EXPECT_TRUE(mutex.try_lock().has_value());
}

TEST(Semaphore, APermitGoesToTheOldestWaiterAndNobodyBargesIn) {
  ManualContext io;
  Semaphore pictures(1);
  auto held = pictures.try_acquire();
  ASSERT_TRUE(held);
  auto waiter = io.start(pictures.acquire());
  io.settle();
  EXPECT_FALSE(waiter->has_value());
  EXPECT_FALSE(pictures.try_acquire());
  held->release();
  io.settle();
  ASSERT_TRUE(waiter->has_value());
  EXPECT_TRUE((*waiter)->holds());
  // The permit went from holder to waiter without passing through the count.
  EXPECT_EQ(pictures.available(), 0u);
  // Destroys the permit inside the result, and with nobody waiting the count goes back to 1.
  waiter->reset();
  EXPECT_EQ(pictures.available(), 1u);
}

TEST(Semaphore, AWaiterThatGivesUpIsSkipped) {
  ManualContext io;
  Semaphore slots(1);
  auto held = slots.try_acquire();
  auto gave_up = io.start(with_timeout(slots.acquire(), std::chrono::milliseconds(1)));
  io.run_until([&] { return gave_up->has_value(); });
  EXPECT_FALSE(**gave_up);
  auto next = io.start(slots.acquire());
  io.settle();
  // Destroys the first permit. If the timed-out waiter were still in line, it would be granted
  // this one and `next` would go on waiting.
  held.reset();
  io.settle();
  ASSERT_TRUE(next->has_value());
  EXPECT_TRUE((*next)->holds());
}

// A drain task ended with the runtime gives its permit back after the server,
// and its semaphore, are gone; a waiter parked before then still gets it.
TEST(Semaphore, APermitMayOutliveItsSemaphore) {
  ManualContext io;
  std::optional<SemaphorePermit> held;
  std::shared_ptr<std::optional<SemaphorePermit>> waiter;
  {
    Semaphore drains(1);
    held = drains.try_acquire();
    waiter = io.start(drains.acquire());
    io.settle();
  }
  ASSERT_TRUE(held && held->holds());
  EXPECT_FALSE(waiter->has_value());
  // The semaphore is gone by now; the state lives on through this permit and the frame of the
  // parked acquire().
  held.reset();
  io.settle();
  ASSERT_TRUE(waiter->has_value());
  EXPECT_TRUE((*waiter)->holds());
  waiter->reset();
}

}  // namespace
}  // namespace corvalith::async
