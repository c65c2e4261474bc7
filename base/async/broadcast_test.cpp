/*
 * Drives a broadcast channel of ints on a manually stepped context and checks what receivers get:
 * shared values in order, a skip count after falling behind, and an end once the channel object is
 * destroyed. Most reads go through one helper that starts a receive and settles the context, so
 * the result must already be available; tests of waiting start the receive first and send
 * afterwards.
 */
#include "base/async/broadcast.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "base/async/testing.hpp"

namespace corvalith::async {
namespace {

using testing::ManualContext;
using Got = std::expected<std::shared_ptr<const int>, BroadcastError>;

// The outer optional stays empty while the receive is pending. That case fails the test and
// answers Closed, so the empty optional is never dereferenced.
Got receive(ManualContext& io, BroadcastReceiver<int>& rx) {
  auto got = io.start(rx.recv());
  io.settle();
  EXPECT_TRUE(got->has_value()) << "the receive is still waiting";
  return got->has_value() ? **got : Got(std::unexpected(BroadcastError(Closed{})));
}

// An error reads as -1, which no test sends, so comparing with a sent value also catches Lagged
// and Closed.
int value_of(const Got& got) { return got ? **got : -1; }

TEST(Broadcast, EveryReceiverGetsEveryLaterValueAsTheOneSharedObject) {
  ManualContext io;
  Broadcast<int> bus(8);
  auto a = bus.subscribe();
  auto b = bus.subscribe();
  auto frame = std::make_shared<const int>(7);
  EXPECT_EQ(bus.send(frame), 2u);
  bus.send(8);
  auto late = bus.subscribe();  // sees only what comes after it
  bus.send(9);

  for (auto* rx : {&a, &b}) {
    Got first = receive(io, *rx);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get(), frame.get());  // built once, never copied
    EXPECT_EQ(value_of(receive(io, *rx)), 8);
    EXPECT_EQ(value_of(receive(io, *rx)), 9);
  }
  EXPECT_EQ(value_of(receive(io, late)), 9);
}

TEST(Broadcast, AReceiverFarBehindIsToldHowManyItSkippedThenGetsTheNewest) {
  ManualContext io;
  Broadcast<int> bus(1024);
  auto rx = bus.subscribe();
  for (int i = 1; i <= 1100; ++i) bus.send(i);

  Got told = receive(io, rx);
  ASSERT_FALSE(told);
  // 1100 values in 1024 places push out 1 to 76, so reading resumes at 77, the oldest still held.
  EXPECT_EQ(std::get<Lagged>(told.error()).skipped, 76u);
  for (int want = 77; want <= 1100; ++want) {
    Got got = receive(io, rx);
    ASSERT_TRUE(got) << want;
    ASSERT_EQ(**got, want);
  }
  auto waiting = io.start(rx.recv());
  io.settle();
  EXPECT_FALSE(waiting->has_value());
  bus.send(1101);
  io.settle();
  ASSERT_TRUE(waiting->has_value());
  EXPECT_EQ(value_of(**waiting), 1101);
}

TEST(Broadcast, HoldsWaitingLooksOnlyAtValuesNotTakenAndStillHeld) {
  ManualContext io;
  Broadcast<int> bus(4);
  auto rx = bus.subscribe();
  auto even = [](int v) { return v % 2 == 0; };
  EXPECT_FALSE(rx.holds_waiting(even)) << "nothing sent";
  bus.send(1);
  bus.send(2);
  EXPECT_TRUE(rx.holds_waiting(even));
  ASSERT_TRUE(receive(io, rx));
  ASSERT_TRUE(receive(io, rx));
  EXPECT_FALSE(rx.holds_waiting(even)) << "2 was taken";
  // Five sends into four places leave 5, 7, 9 and 11, all odd.
  for (int v : {4, 5, 7, 9, 11}) bus.send(v);
  EXPECT_FALSE(rx.holds_waiting(even)) << "4 was pushed out of the channel";
}

TEST(Broadcast, AValueWithNobodySubscribedIsDropped) {
  ManualContext io;
  Broadcast<int> bus(4);
  auto frame = std::make_shared<const int>(1);
  std::weak_ptr<const int> watch = frame;
  // Moving the pointer in leaves the test no reference of its own, so `watch` expires only if the
  // channel kept none.
  EXPECT_EQ(bus.send(std::move(frame)), 0u);
  EXPECT_TRUE(watch.expired());
  auto rx = bus.subscribe();
  bus.send(2);
  EXPECT_EQ(value_of(receive(io, rx)), 2);
}

TEST(Broadcast, AValueIsReleasedOnceEveryReceiverIsDoneWithIt) {
  ManualContext io;
  Broadcast<int> bus(16);
  auto reader = bus.subscribe();
  // Optional, so that the test can destroy this receiver while the channel and the other receiver
  // live on.
  std::optional<BroadcastReceiver<int>> idle = bus.subscribe();
  auto frame = std::make_shared<const int>(5);
  std::weak_ptr<const int> watch = frame;
  bus.send(std::move(frame));
  (void)receive(io, reader);
  EXPECT_FALSE(watch.expired());  // the idle receiver has not taken it yet
  idle.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(Broadcast, ReceiversDrainWhatWasSentThenSeeTheEnd) {
  ManualContext io;
  auto bus = std::make_unique<Broadcast<int>>(4);
  auto rx = bus->subscribe();
  auto other = bus->subscribe();
  // Parked before the send, whereas `rx` first reads after the channel object is gone; both must
  // still get 1.
  auto waiting = io.start(other.recv());
  io.settle();
  bus->send(1);
  bus.reset();
  io.settle();
  EXPECT_EQ(value_of(**waiting), 1);
  EXPECT_EQ(value_of(receive(io, rx)), 1);
  Got end = receive(io, rx);
  ASSERT_FALSE(end);
  EXPECT_TRUE(std::holds_alternative<Closed>(end.error()));
}

}  // namespace
}  // namespace corvalith::async
