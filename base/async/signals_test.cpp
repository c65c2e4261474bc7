// Watch values, the notify-one signal and the one-shot channel.
#include <string>

#include <gtest/gtest.h>

#include "base/async/notify.hpp"
#include "base/async/oneshot.hpp"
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
