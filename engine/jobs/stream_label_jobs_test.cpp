/*
 * Fills the event log with follows at chosen times and checks the tallies, the latest follower and
 * the newest sequence number that the label jobs read back. An empty log and a dropped table cover
 * the two ends.
 */
#include "engine/jobs/stream_label_jobs.hpp"

#include <gtest/gtest.h>

#include "engine/testing/test_engine.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {
namespace {

class StreamLabelJobs : public testing::EngineTest {
 protected:
  // One id serves as event, source and actor name, so the latest follower's name tells which event
  // was read. Both times are set to the same value.
  void follow(std::string id, std::int64_t at) {
    core::Event e;
    e.id = id;
    e.source_id = id;
    e.occurred_at = e.received_at = at;
    core::kind::Follow f;
    f.actor.id = id;
    f.actor.display_name = id;
    e.kind = f;
    ASSERT_TRUE(store::insert_event(engine_->store(), e));
  }
};

TEST_F(StreamLabelJobs, AnEmptyLogHydratesEmptyAndItsWindowHasSequenceZero) {
  auto hydrated = run(hydrate_labels_job(*engine_, core::MonthBounds{0, 1'000}));
  ASSERT_TRUE(hydrated);
  EXPECT_EQ(hydrated->latest.latest_follower, std::nullopt);
  EXPECT_EQ(hydrated->all_time.follows, 0u);
  auto window = run(label_window_job(*engine_, 0, 1'000));
  ASSERT_TRUE(window);
  EXPECT_EQ(window->newest_seq, 0u);
  EXPECT_TRUE(run(label_overlays_job(*engine_)).value().empty());
}

TEST_F(StreamLabelJobs, TheMonthHoldsItsFirstMillisecondAndNotTheNextMonths) {
  const core::MonthBounds month{10'000, 20'000};
  follow("before", 9'999);
  follow("first", 10'000);
  follow("last", 19'999);
  follow("next", 20'000);
  auto hydrated = run(hydrate_labels_job(*engine_, month));
  ASSERT_TRUE(hydrated);
  // The all-time tally takes all four. The month takes the ones at 10'000 and 19'999 and leaves
  // out 9'999 and 20'000.
  EXPECT_EQ(hydrated->all_time.follows, 4u);
  EXPECT_EQ(hydrated->month.follows, 2u);
  // The latest follower is not bound to the month: this one came at its excluded end.
  EXPECT_EQ(hydrated->latest.latest_follower, std::optional<std::string>("next"));
  auto window = run(label_window_job(*engine_, month.start, month.end));
  ASSERT_TRUE(window);
  EXPECT_EQ(window->stats.follows, 2u);
  // The newest sequence number belongs to the whole log: the fourth event counts here although it
  // lies outside the window.
  EXPECT_EQ(window->newest_seq, 4u);
}

TEST_F(StreamLabelJobs, ALogThatCantBeReadIsTheError) {
  sql("DROP TABLE events;");
  EXPECT_FALSE(run(hydrate_labels_job(*engine_, core::MonthBounds{0, 1})));
  EXPECT_FALSE(run(latest_label_events_job(*engine_)));
}

}  // namespace
}  // namespace corvalith::engine
