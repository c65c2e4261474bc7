/*
 * Checks order, back-pressure and closing of the bounded queue with coroutines driven by hand on a
 * ManualContext. Sends and receives are started as tasks, settle() lets them get as far as they
 * can, and the outcome is read through what start() returned: its outer optional stays empty while
 * the task still waits. For recv() the value inside is an optional too, where nullopt means that
 * the queue has ended.
 */
#include "base/async/queue.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/async/first_of.hpp"
#include "base/async/testing.hpp"

namespace corvalith::async {
namespace {

using testing::ManualContext;
using SendResult = std::expected<void, SendError<int>>;

// The task keeps a reference to rx, so the receiver must outlive it. The loop ends on the nullopt
// that recv() answers at the end of the queue.
Task<std::vector<int>> drain(QueueReceiver<int>& rx) {
  std::vector<int> got;
  while (auto value = co_await rx.recv()) got.push_back(*value);
  co_return got;
}

TEST(Queue, DeliversInOrderAndEndsWhenEverySenderIsGone) {
  ManualContext io;
  auto [tx, rx] = bounded_queue<int>(8);
  auto other = tx;
  auto got = io.start(drain(rx));
  // Both senders are parameters, so they live in the coroutine frame and go when it ends. If
  // either were left, drain() would still be waiting after settle().
  io.start([](QueueSender<int> a, QueueSender<int> b) -> Task<void> {
    co_await a.send(1);
    co_await b.send(2);
    co_await a.send(3);
  }(std::move(tx), std::move(other)));
  io.settle();
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ(**got, (std::vector<int>{1, 2, 3}));
}

TEST(Queue, FullQueueHoldsSendersBackAndServesThemInWaitingOrder) {
  ManualContext io;
  auto [tx, rx] = bounded_queue<int>(2);
  io.start(tx.send(1));
  io.start(tx.send(2));
  io.settle();
  // Settling between the two starts makes sure that 3 is already waiting when 4 arrives.
  auto first = io.start(tx.send(3));
  io.settle();
  auto second = io.start(tx.send(4));
  io.settle();
  EXPECT_FALSE(first->has_value());
  EXPECT_FALSE(second->has_value());

  auto one = io.start(rx.recv());
  io.settle();
  EXPECT_EQ(**one, 1);
  ASSERT_TRUE(first->has_value());
  EXPECT_TRUE(**first);
  EXPECT_FALSE(second->has_value());  // the freed place went to the sender that waited first

  // A newcomer never overtakes a waiting sender, even for a place that frees later.
  auto late = io.start(tx.send(5));
  io.settle();
  // The first receive took the queue from [1, 2] to [2, 3]. This one leaves [3, 4], so 5 still has
  // to wait.
  auto two = io.start(rx.recv());
  io.settle();
  EXPECT_EQ(**two, 2);
  EXPECT_TRUE(second->has_value());
  EXPECT_FALSE(late->has_value());

  std::vector<int> rest;
  for (int i = 0; i < 3; ++i) {
    auto next = io.start(rx.recv());
    io.settle();
    // An ended queue shows up as -1, which fails the comparison below instead of dereferencing an
    // empty optional.
    rest.push_back(**next ? ***next : -1);
  }
  EXPECT_EQ(rest, (std::vector<int>{3, 4, 5}));
}

TEST(Queue, ClosingFailsWaitingAndNewSendsWithTheirValuesButKeepsWhatIsQueued) {
  ManualContext io;
  auto [tx, rx] = bounded_queue<int>(1);
  io.start(tx.send(1));
  io.settle();
  auto waiting = io.start(tx.send(2));
  io.settle();
  rx.close();
  io.settle();
  ASSERT_TRUE(waiting->has_value());
  ASSERT_FALSE(**waiting);
  // A failed send hands its value back inside the error, so the caller still has the 2 that never
  // got in.
  EXPECT_EQ((**waiting).error().value, 2);
  EXPECT_FALSE(tx.is_open());

  auto after = io.start(tx.send(3));
  io.settle();
  ASSERT_FALSE(**after);
  EXPECT_EQ((**after).error().value, 3);

  auto queued = io.start(rx.recv());
  io.settle();
  EXPECT_EQ(**queued, 1);
  auto end = io.start(rx.recv());
  io.settle();
  EXPECT_EQ(**end, std::nullopt);
}

TEST(Queue, SendFailsAtOnceOnceTheReceiverIsGone) {
  ManualContext io;
  auto channel = bounded_queue<std::string>(4);
  // The queue has four free places, so the send below can't fail for want of room.
  auto tx = channel.first;
  { auto rx = std::move(channel.second); }
  auto sent = io.start(tx.send("lost"));
  io.settle();
  ASSERT_FALSE(**sent);
  EXPECT_EQ((**sent).error().value, "lost");
}

TEST(Queue, ASenderThatGivesUpWaitingLeavesNothingBehind) {
  ManualContext io;
  auto [tx, rx] = bounded_queue<int>(1);
  io.start(tx.send(1));
  io.settle();
  auto gave_up = io.start(with_timeout(tx.send(2), std::chrono::milliseconds(1)));
  io.run_until([&] { return gave_up->has_value(); });
  ASSERT_TRUE(gave_up->has_value());
  EXPECT_FALSE(**gave_up);  // timed out

  // Were the send of 2 still in line, it would take the place that the first receive frees, and b
  // would be 2 instead of 3.
  auto next = io.start(tx.send(3));
  io.settle();
  auto a = io.start(rx.recv());
  io.settle();
  auto b = io.start(rx.recv());
  io.settle();
  EXPECT_EQ(**a, 1);
  EXPECT_EQ(**b, 3);
  EXPECT_TRUE(next->has_value());
}

TEST(Queue, AWaitingReceiverSeesTheEndWhenTheLastSenderGoes) {
  ManualContext io;
  auto channel = bounded_queue<int>(1);
  auto rx = std::move(channel.second);
  auto got = io.start(rx.recv());
  io.settle();
  EXPECT_FALSE(got->has_value());
  // Assigning an empty sender destroys the only real one while the receive is already parked.
  channel.first = QueueSender<int>();
  io.settle();
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ(**got, std::nullopt);
}

}  // namespace
}  // namespace corvalith::async
