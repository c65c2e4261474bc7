// Watch values, the notify-one signal and the one-shot channel.
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/async/first_of.hpp"
#include "base/async/notify.hpp"
#include "base/async/oneshot.hpp"
#include "base/async/runtime.hpp"
#include "base/async/testing.hpp"
#include "base/async/watch.hpp"

namespace corvalith::async {
namespace {

using testing::ManualContext;

TEST(Watch, ChangedWakesOnANewValueAndReceiversSeeOnlyTheLatest) {
  ManualContext io;
  auto [tx, rx] = watch<int>(0);
  auto changed = io.start(rx.changed());
  io.settle();
  EXPECT_FALSE(changed->has_value());
  tx.send(1);
  tx.send(2);
  io.settle();
  ASSERT_TRUE(changed->has_value());
  EXPECT_EQ(rx.get(), 2);

  // Both sends were taken in by one look: the next change waits.
  auto next = io.start(rx.changed());
  io.settle();
  EXPECT_FALSE(next->has_value());
  tx.send(3);
  io.settle();
  EXPECT_TRUE(next->has_value());
}

TEST(Watch, ANewReceiverHasSeenTheCurrentValueAndTheEndComesWithTheLastSender) {
  ManualContext io;
  auto channel = watch<std::string>("a");
  channel.first.send("b");
  auto rx = channel.first.subscribe();
  EXPECT_EQ(rx.get(), "b");
  auto changed = io.start(rx.changed());
  io.settle();
  EXPECT_FALSE(changed->has_value());
  auto copy = channel.first;
  channel.first = WatchSender<std::string>();
  io.settle();
  EXPECT_FALSE(changed->has_value());  // a sender is still there
  copy = WatchSender<std::string>();
  io.settle();
  ASSERT_TRUE(changed->has_value());
  EXPECT_EQ(**changed, std::unexpected(Closed{}));
}

// The other branch of first_of ended first while a change was granted to the
// wait: first_of answers the other branch, so that change still counts as
// unseen, and the next wait (here a copy's) ends at once.
TEST(Watch, AChangeGrantedToACancelledWaitIsNotLost) {
  ManualContext io;
  auto [tx, rx] = watch<int>(0);
  Notify other;
  auto raced = io.start(first_of(rx.changed(), other.wait()));
  io.settle();
  other.raise();  // its waiter is resumed first
  tx.send(1);
  io.settle();
  ASSERT_TRUE(raced->has_value());
  EXPECT_EQ((*raced)->index(), 1u);
  auto copy = rx;
  auto again = io.start(copy.changed());
  io.settle();
  ASSERT_TRUE(again->has_value()) << "the change went to the wait that was given up on";
  EXPECT_EQ(copy.get(), 1);
}

// Waits that first_of gave up on, some parked and some granted at that moment,
// each followed by a copy of the receiver waiting again, while another thread
// sends: every wait ends, none is left stuck on the watch.
TEST(Watch, AReceiverCopiedAfterACancelledWaitWaitsAgain) {
  using namespace std::chrono_literals;
  Runtime runtime({.workers = 4});
  auto tx = watch<int>(0).first;
  std::atomic<bool> stop = false;
  std::thread sender([&stop, tx = tx]() mutable {
    for (int i = 1; !stop; ++i) {
      tx.send(i);
      std::this_thread::sleep_for(20us);
    }
  });

  constexpr int kTasks = 4;
  std::atomic<int> stuck = 0;
  std::vector<std::future<void>> ended;
  for (int t = 0; t < kTasks; ++t) {
    auto done = std::make_shared<std::promise<void>>();
    ended.push_back(done->get_future());
    spawn(runtime.executor(), "watch waiter",
          [](WatchReceiver<int> mine, std::atomic<int>& stuck, std::shared_ptr<std::promise<void>> done) -> Task<void> {
            for (int round = 0; round < 300; ++round) {
              auto raced = first_of(mine.changed(), sleep_for(std::chrono::microseconds(round % 40)));
              (void)co_await std::move(raced);
              auto copy = mine;
              auto again = with_timeout(copy.changed(), 10s);
              if (!co_await std::move(again)) ++stuck;
              mine = copy;
            }
            done->set_value();
          }(tx.subscribe(), stuck, done));
  }
  for (auto& e : ended) EXPECT_EQ(e.wait_for(120s), std::future_status::ready) << "a waiter is stuck";
  EXPECT_EQ(stuck, 0);
  stop = true;
  sender.join();
}

TEST(Notify, RaisesWhileNobodyWaitsCountAsOne) {
  ManualContext io;
  Notify wake;
  wake.raise();
  wake.raise();
  wake.raise();
  auto first = io.start(wake.wait());
  io.settle();
  EXPECT_TRUE(*first);
  auto second = io.start(wake.wait());
  io.settle();
  EXPECT_FALSE(*second);
  wake.raise();
  io.settle();
  EXPECT_TRUE(*second);
}

TEST(Notify, ARaiseWakesOnlyTheOldestWaiter) {
  ManualContext io;
  Notify wake;
  auto first = io.start(wake.wait());
  io.settle();
  auto second = io.start(wake.wait());
  io.settle();
  wake.raise();
  io.settle();
  EXPECT_TRUE(*first);
  EXPECT_FALSE(*second);
  wake.raise();
  io.settle();
  EXPECT_TRUE(*second);
}

// As for the watch: a raise granted to a wait that first_of gave up on (its other
// branch ended first) goes on to the next wait instead of being used up.
TEST(Notify, ARaiseGrantedToACancelledWaitIsNotLost) {
  ManualContext io;
  Notify wake;
  Notify other;
  auto raced = io.start(first_of(wake.wait(), other.wait()));
  io.settle();
  other.raise();  // its waiter is resumed first
  wake.raise();
  io.settle();
  ASSERT_TRUE(raced->has_value());
  EXPECT_EQ((*raced)->index(), 1u);
  auto again = io.start(wake.wait());
  io.settle();
  EXPECT_TRUE(*again) << "the raise went to the wait that was given up on";
}

TEST(OneShot, DeliversTheValueOrTellsThatNoneWillCome) {
  ManualContext io;
  {
    auto [tx, rx] = oneshot<std::string>();
    auto got = io.start(rx.recv());
    io.settle();
    EXPECT_FALSE(got->has_value());
    EXPECT_TRUE(tx.send("answer"));
    io.settle();
    EXPECT_EQ(**got, "answer");
  }
  {
    auto channel = oneshot<std::string>();
    auto got = io.start(channel.second.recv());
    io.settle();
    { auto gone = std::move(channel.first); }
    io.settle();
    EXPECT_EQ(**got, std::unexpected(Closed{}));
  }
}

TEST(OneShot, AValueSentAfterTheReceiverLeftComesBack) {
  auto channel = oneshot<std::string>();
  { auto gone = std::move(channel.second); }
  EXPECT_FALSE(channel.first.has_receiver());
  auto sent = channel.first.send("unread");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), "unread");
}

}  // namespace
}  // namespace corvalith::async
