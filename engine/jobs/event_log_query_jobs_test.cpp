/*
 * Logs a small stream into a test engine's store and checks what the recap, credits and follow
 * reads make of it. The credits are read while the stream is live and again after its offline
 * event, so the effect of the end time shows within one test. Dropping the events table covers the
 * failure path.
 */
#include "engine/jobs/event_log_query_jobs.hpp"

#include <gtest/gtest.h>

#include "engine/testing/test_engine.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {
namespace {

using core::Platform;

class EventLogQueryJobs : public testing::EngineTest {
 protected:
  // One time serves as both occurred and received, so these tests don't show which of the two a
  // read uses.
  void log(std::string id, std::int64_t at, core::EventKind kind) {
    core::Event e;
    e.id = id;
    e.source_id = id;
    e.occurred_at = e.received_at = at;
    e.kind = std::move(kind);
    ASSERT_TRUE(store::insert_event(engine_->store(), e));
  }
  void moderator_says(std::string id, std::int64_t at, std::string name) {
    core::kind::ChatMessage m;
    m.actor.id = name;
    m.actor.display_name = name;
    m.actor.roles = core::role::MODERATOR;
    log(std::move(id), at, std::move(m));
  }
};

TEST_F(EventLogQueryJobs, NoStreamOnlineIsNoStart) {
  EXPECT_EQ(run(last_stream_start_at(*engine_)).value(), std::nullopt);
}

TEST_F(EventLogQueryJobs, ALiveStreamHasNoEndAndItsCreditsReadOnWhileAnEndedOneStopsAtItsEnd) {
  log("on", 1'000, core::kind::StreamOnline{});
  core::kind::Follow follow;
  follow.actor.id = "f1";
  follow.actor.display_name = "Fan";
  log("follow", 1'500, follow);
  moderator_says("m1", 2'000, "Early");
  moderator_says("m2", 9'000, "Late");

  const auto start = run(last_stream_start_at(*engine_)).value();
  ASSERT_EQ(start, std::optional<std::int64_t>(1'000));
  auto live = run(credits_data_job(*engine_, *start));
  ASSERT_TRUE(live);
  EXPECT_EQ(live->offline_at, std::nullopt);
  EXPECT_EQ(live->chatters.size(), 2u);
  EXPECT_EQ(live->supporter_events.size(), 1u);

  // The offline event falls between the messages at 2,000 and 9,000, so only "Early" is still
  // credited.
  log("off", 5'000, core::kind::StreamOffline{});
  auto ended = run(credits_data_job(*engine_, *start));
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->offline_at, std::optional<std::int64_t>(5'000));
  ASSERT_EQ(ended->chatters.size(), 1u);
  EXPECT_EQ(ended->chatters[0].name, "Early");

  auto recap = run(recap_data_job(*engine_, *start));
  ASSERT_TRUE(recap);
  EXPECT_EQ(recap->offline_at, std::optional<std::int64_t>(5'000));
  // The recap counts both messages, the late one at 9,000 included, although it reports the end at
  // 5,000.
  EXPECT_EQ(recap->chat.messages, 2u);
  EXPECT_EQ(recap->supporter_events.size(), 1u);

  EXPECT_EQ(run(first_follow_job(*engine_, Platform::Twitch, "f1")).value(), std::optional<std::int64_t>(1'500));
  EXPECT_EQ(run(first_follow_job(*engine_, Platform::Twitch, "nobody")).value(), std::nullopt);
}

TEST_F(EventLogQueryJobs, AFailedReadEndsTheBundleWithItsError) {
  sql("DROP TABLE events;");
  // The start time doesn't matter here, as the events can't be read without their table.
  auto recap = run(recap_data_job(*engine_, 0));
  ASSERT_FALSE(recap);
  EXPECT_TRUE(recap.error().is<EngineError::Store>());
  EXPECT_FALSE(run(last_stream_start_at(*engine_)));
}

}  // namespace
}  // namespace corvalith::engine
