/*
 * Checks paging and replay on a log of five events: two follows with a chat message, a gifted
 * subscription and a refunded tip between them. The page helper reduces a page to its ids, so that
 * order can be compared directly. The replay test takes the queue's receiver itself and reads what
 * arrives there.
 */
#include "engine/events/event_log.hpp"

#include <gtest/gtest.h>

#include "engine/events/event_queue.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {
namespace {

core::Event logged(std::string id, core::EventKind kind) {
  core::Event e;
  e.id = std::move(id);
  // Built from e.id, since the id parameter has been moved from by now.
  e.source_id = "src-" + e.id;
  // Not zero, so that the replay's cleared time can be told from the logged one.
  e.occurred_at = 1000;
  e.received_at = 1000;
  e.kind = std::move(kind);
  return e;
}

class EventLog : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    follow_.actor.display_name = "Ada";
    core::kind::Subscription gifted;
    // An empty actor will do: the replay check asks only whether there is a giver.
    gifted.gifted_by = core::Actor{};
    core::kind::Tip refunded;
    refunded.status = core::TipStatus::Refunded;
    // The order of insertion is the order of the log, so newest first reads f2, t1, g1, c1, f1.
    for (auto e : {logged("f1", follow_), logged("c1", core::kind::ChatMessage{}), logged("g1", gifted),
                   logged("t1", refunded), logged("f2", follow_)}) {
      ASSERT_TRUE(store::insert_event(engine_->store(), e));
    }
  }
  std::vector<std::string> page(std::optional<std::int64_t> before, std::uint32_t limit,
                                std::vector<std::string> kinds) {
    std::vector<std::string> ids;
    auto rows = run(event_log_page(engine_->store_handle(), before, limit, std::move(kinds)));
    EXPECT_TRUE(rows);
    if (rows) {
      for (const auto& [seq, e] : *rows) ids.push_back(e.id);
    }
    return ids;
  }
  core::kind::Follow follow_;
};

TEST_F(EventLog, PagesGoNewestFirstAndBackwards) {
  EXPECT_EQ(page(std::nullopt, 2, {}), (std::vector<std::string>{"f2", "t1"}));
  auto first = run(event_log_page(engine_->store_handle(), std::nullopt, 2, {}));
  ASSERT_TRUE(first);
  // The bound is exclusive: the first page ended with t1, so passing t1's number goes on with g1.
  EXPECT_EQ(page(first->back().first, 2, {}), (std::vector<std::string>{"g1", "c1"}));
  EXPECT_EQ(page(std::nullopt, 10, {"follow"}), (std::vector<std::string>{"f2", "f1"}));
}

// Only what showed an alert is queued again, as a replay without its
// source id and time.
TEST_F(EventLog, AReplayQueuesOnlyWhatShowedAnAlert) {
  auto receiver = engine_->events().take_receiver();
  ASSERT_TRUE(receiver);
  // One for each way to be refused: a kind without alerts, a subscription that was a gift, and a
  // tip that isn't captured.
  for (const char* id : {"c1", "g1", "t1"}) {
    auto refused = run(replay_logged_event(*engine_, id));
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(to_text(refused.error()), "Only events that showed an alert can be replayed.") << id;
  }
  auto missing = run(replay_logged_event(*engine_, "none"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(to_text(missing.error()), "event not found");

  ASSERT_TRUE(run(replay_logged_event(*engine_, "f1")));
  // The first event to arrive is f1, so none of the refused ones was queued before it.
  auto replayed = run(receiver->recv());
  ASSERT_TRUE(replayed);
  // Still the logged id; a new one is given only when the pipeline handles the event.
  EXPECT_EQ(replayed->id, "f1");
  EXPECT_EQ(replayed->origin, core::EventOrigin::Replay);
  EXPECT_FALSE(replayed->source_id);
  EXPECT_EQ(replayed->occurred_at, 0);
  EXPECT_EQ(replayed->kind, core::EventKind(follow_));
}

}  // namespace
}  // namespace corvalith::engine
