/*
 * Steps the queue's tasks by hand: start begins a push or a receive, settle lets the context run
 * what is ready, and the returned slot stays empty while the task waits. A sender that is held
 * back thus shows as a slot without a value. The tests cover the order of waiting senders and the
 * refusals after the receiver is gone or the queue is closed.
 */
#include "engine/events/event_queue.hpp"

#include <gtest/gtest.h>

#include "base/async/testing.hpp"

namespace corvalith::engine {
namespace {

core::Event event_with(std::string id) {
  core::Event e;
  e.id = std::move(id);
  return e;
}

async::Task<EngineResult<void>> push(EventQueue& q, std::string id) {
  auto pushing = q.push(event_with(std::move(id)));
  co_return co_await std::move(pushing);
}

TEST(EventQueue, FullQueueHoldsSendersInArrivalOrderUntilThePipelineTakesOne) {
  async::testing::ManualContext ctx;
  EventQueue queue;
  auto rx = queue.take_receiver();
  ASSERT_TRUE(rx);
  EXPECT_FALSE(queue.take_receiver());
  for (std::size_t i = 0; i < kEventQueueCapacity; ++i) {
    auto done = ctx.start(push(queue, "e" + std::to_string(i)));
    ctx.settle();
    // Each push up to the capacity has to finish without a receive.
    ASSERT_TRUE(done->has_value());
  }
  auto first = ctx.start(push(queue, "late-1"));
  auto second = ctx.start(push(queue, "late-2"));
  ctx.settle();
  EXPECT_FALSE(first->has_value());
  EXPECT_FALSE(second->has_value());

  auto taken = ctx.start(rx->recv());
  ctx.settle();
  ASSERT_TRUE(taken->has_value() && taken->value());
  EXPECT_EQ(taken->value()->id, "e0");
  // Taking e0 freed one place, which goes to late-1; late-2 still waits.
  ASSERT_TRUE(first->has_value());
  EXPECT_TRUE(first->value());
  EXPECT_FALSE(second->has_value());

  // The place after the first late sender's goes to the second one.
  for (std::size_t i = 0; i < kEventQueueCapacity; ++i) {
    // With e0 gone, the queue holds e1 to e4095 and late-1, 4096 in all. This loop takes exactly
    // those, so the next receive must give late-2.
    auto t = ctx.start(rx->recv());
    ctx.settle();
    ASSERT_TRUE(t->has_value() && t->value());
  }
  auto last = ctx.start(rx->recv());
  ctx.settle();
  ASSERT_TRUE(last->has_value() && last->value());
  EXPECT_EQ(last->value()->id, "late-2");
}

TEST(EventQueue, SendsFailAtOnceWhenThePipelineHasEnded) {
  async::testing::ManualContext ctx;
  EventQueue queue;
  // The queue keeps only a weak pointer after the handover, so this reset destroys the receiver.
  queue.take_receiver().reset();  // the pipeline ended
  auto sent = ctx.start(push(queue, "x"));
  ctx.settle();
  ASSERT_TRUE(sent->has_value());
  // The slot's value says that the push finished; the result inside it says that it was refused.
  ASSERT_FALSE(sent->value());
  EXPECT_EQ(to_text(sent->value().error()), "the engine is shutting down");
}

TEST(EventQueue, CloseReleasesWaitingSenders) {
  async::testing::ManualContext ctx;
  // One place: "a" fills it and "b" has to wait.
  EventQueue queue(1);
  auto rx = queue.take_receiver();
  auto fits = ctx.start(push(queue, "a"));
  auto waits = ctx.start(push(queue, "b"));
  ctx.settle();
  ASSERT_TRUE(fits->has_value());
  EXPECT_FALSE(waits->has_value());
  queue.close();
  // The released sender needs another turn of the context before its refusal can be seen.
  ctx.settle();
  ASSERT_TRUE(waits->has_value());
  EXPECT_TRUE(waits->value().error().is<EngineError::Unavailable>());
  // What was queued before the close is still there for the pipeline.
  auto taken = ctx.start(rx->recv());
  ctx.settle();
  ASSERT_TRUE(taken->has_value() && taken->value());
  EXPECT_EQ(taken->value()->id, "a");
}

TEST(EventQueue, CloseBeforeThePipelineTookItRefusesSends) {
  async::testing::ManualContext ctx;
  EventQueue queue;
  // The queue still holds the receiver itself, so close can reach it although nobody has taken it.
  queue.close();
  auto sent = ctx.start(push(queue, "x"));
  ctx.settle();
  ASSERT_TRUE(sent->has_value());
  EXPECT_FALSE(sent->value());
}

}  // namespace
}  // namespace corvalith::engine
