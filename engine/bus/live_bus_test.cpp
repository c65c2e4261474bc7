/*
 * Exercises the bus through its public calls: numbering, the replay ring with its gap report, and
 * delivery to live and overlay receivers. Receiving is asynchronous, so those tests start recv()
 * on a manual context and settle it before they look at the result.
 */
#include "engine/bus/live_bus.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "base/async/broadcast.hpp"
#include "base/async/testing.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

// A frame whose text names its number, 7 giving "f7", so that a test can tell which frames came
// back.
FrameText text(std::uint64_t n) { return std::make_shared<const std::string>("f" + std::to_string(n)); }

std::vector<std::string> texts(const ReplaySince& r) {
  std::vector<std::string> out;
  for (const auto& f : r.frames) out.push_back(*f);
  return out;
}

TEST(LiveBus, SeqStartsAtOne) {
  LiveBus bus;
  EXPECT_EQ(bus.current_seq(), 0u);
  EXPECT_EQ(bus.take_seq(), 1u);
  EXPECT_EQ(bus.take_seq(), 2u);
  EXPECT_EQ(bus.current_seq(), 2u);
}

TEST(LiveBus, RingKeepsTheLatest500AndReportsGaps) {
  LiveBus bus;
  // Exactly fills the ring: nothing is dropped yet, so even a client that has seen nothing has no
  // gap.
  for (std::uint64_t seq = 1; seq <= 500; ++seq) bus.push_live_frame(seq, text(seq));
  auto all = bus.frames_since(0);
  EXPECT_EQ(all.frames.size(), 500u);
  EXPECT_FALSE(all.gap);

  bus.push_live_frame(501, text(501));
  EXPECT_EQ(bus.ring_size(), 500u);
  EXPECT_EQ(bus.highest_dropped_seq(), 1u);
  // Frame 1 was dropped, but a client that saw 1 has missed nothing: the gap needs since below the
  // highest dropped number, and 1 < 1 is false. For since 0 it is true, and the replay starts at
  // f2.
  auto at_dropped = bus.frames_since(1);
  EXPECT_FALSE(at_dropped.gap);
  EXPECT_EQ(at_dropped.frames.size(), 500u);
  auto below = bus.frames_since(0);
  EXPECT_TRUE(below.gap);
  EXPECT_EQ(*below.frames.front(), "f2");
  auto ahead = bus.frames_since(600);
  EXPECT_TRUE(ahead.frames.empty());
  EXPECT_FALSE(ahead.gap);
}

TEST(LiveBus, FramesPushedOutOfOrderComeBackInPushOrder) {
  LiveBus bus;
  bus.push_live_frame(7, text(7));
  bus.push_live_frame(6, text(6));
  bus.push_live_frame(4, text(4));
  // 7 and 6 are above 5 and keep their push order; 4 is left out.
  EXPECT_EQ(texts(bus.frames_since(5)), (std::vector<std::string>{"f7", "f6"}));
}

TEST(LiveBus, PushedFrameReachesSubscribersOnceAndSharesText) {
  async::testing::ManualContext ctx;
  LiveBus bus;
  bus.publish_live(text(0));  // nobody listens: dropped
  auto a = bus.subscribe_live();
  auto b = bus.subscribe_live();
  auto frame = text(1);
  bus.push_live_frame(1, frame);
  auto got_a = ctx.start(a.recv());
  auto got_b = ctx.start(b.recv());
  ctx.settle();
  ASSERT_TRUE(*got_a && **got_a);
  ASSERT_TRUE(*got_b && **got_b);
  // Comparing pointers, not texts, shows that both receivers share the sender's string and no copy
  // was made.
  EXPECT_EQ(got_a->value()->get(), frame.get());
  EXPECT_EQ(got_b->value()->get(), frame.get());
}

TEST(LiveBus, SlowReceiverIsToldHowManyItSkipped) {
  async::testing::ManualContext ctx;
  LiveBus bus;
  auto rx = bus.subscribe_live();
  // 1100 frames go into a channel of 1024 before the first read, so the oldest 76, f0 to f75, are
  // lost to this receiver.
  for (std::uint64_t n = 0; n < 1100; ++n) bus.publish_live(text(n));
  auto first = ctx.start(rx.recv());
  ctx.settle();
  ASSERT_TRUE(first->has_value());
  // The outer value says that recv() finished, the inner one whether it brought a frame. The first
  // read brings the lag report instead of a frame, and the next one resumes at the oldest frame
  // kept, f76.
  ASSERT_FALSE(first->value());
  EXPECT_EQ(std::get<async::Lagged>(first->value().error()).skipped, 76u);
  auto next = ctx.start(rx.recv());
  ctx.settle();
  ASSERT_TRUE(next->value());
  EXPECT_EQ(**next->value(), "f76");
}

TEST(LiveBus, OverlayMessagesKeepTargetAndSeq) {
  async::testing::ManualContext ctx;
  LiveBus bus;
  auto rx = bus.subscribe_overlay();
  // The bus is new, so the number taken here is 1.
  bus.send_overlay(build_state_frame(overlay_target::WidgetKind{5}, bus.take_seq(), json::Value::object()));
  auto got = ctx.start(rx.recv());
  ctx.settle();
  ASSERT_TRUE(got->value());
  EXPECT_EQ(got->value().value()->seq, 1u);
  EXPECT_EQ(got->value().value()->target, OverlayTarget(overlay_target::WidgetKind{5}));
}

}  // namespace
}  // namespace corvalith::engine
