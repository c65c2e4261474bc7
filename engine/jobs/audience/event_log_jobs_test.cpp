/*
 * Checks the event jobs through the log itself: events are written with log_event_job and then
 * looked for by platform and source id. No goals are set up, so the reversals here show which
 * event is found and that a reversal without goals is no error.
 */
#include "engine/jobs/audience/event_log_jobs.hpp"

#include <gtest/gtest.h>

#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class EventLogJobs : public testing::EngineTest {
 protected:
  // The event id and the source id are separate arguments because the tests repeat one while
  // changing the other.
  core::Event event(std::string id, core::Platform platform, std::string source) {
    core::Event e;
    e.id = std::move(id);
    e.platform = platform;
    e.source_id = std::move(source);
    core::kind::ChatMessage m;
    m.actor.id = "u1";
    m.actor.display_name = "Ren";
    e.kind = std::move(m);
    e.occurred_at = e.received_at = 1000;
    return e;
  }
};

TEST_F(EventLogJobs, AnEventIsLoggedOnce) {
  auto first = run(log_event_job(*engine_, event("e1", core::Platform::Twitch, "m1")));
  ASSERT_TRUE(first) << to_text(first.error());
  EXPECT_TRUE(first->has_value());
  // The event id is new but the platform and source id are not, so it is those two that make an
  // event a repeat.
  auto again = run(log_event_job(*engine_, event("e2", core::Platform::Twitch, "m1")));
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->has_value());
}

TEST_F(EventLogJobs, ATipCountsAsRefundedByItsRefundOrItsDispute) {
  ASSERT_TRUE(run(log_event_job(*engine_, event("r1", core::Platform::Tips, "t1#dispute"))));
  ASSERT_TRUE(run(log_event_job(*engine_, event("r2", core::Platform::Tips, "t2#refund"))));
  // The right source id on the wrong platform: t3 must not count as refunded.
  ASSERT_TRUE(run(log_event_job(*engine_, event("r3", core::Platform::Twitch, "t3#refund"))));
  struct Case {
    const char* tip;
    bool refunded;
  };
  // t1 has only a dispute, so its lookup must go on past the missing refund; t4 has nothing logged
  // at all.
  for (const auto& c : {Case{"t1", true}, Case{"t2", true}, Case{"t3", false}, Case{"t4", false}}) {
    auto refunded = run(tip_refunded_job(*engine_, c.tip));
    ASSERT_TRUE(refunded) << c.tip;
    EXPECT_EQ(*refunded, c.refunded) << c.tip;
  }
}

TEST_F(EventLogJobs, ADeletedMessageOrAReversalNotInTheLogFindsNothing) {
  auto none = run(cancel_deleted_message_speech_job(*engine_, core::Platform::Twitch, "m9"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  ASSERT_TRUE(run(log_event_job(*engine_, event("e1", core::Platform::Twitch, "m1"))));
  auto found = run(cancel_deleted_message_speech_job(*engine_, core::Platform::Twitch, "m1"));
  ASSERT_TRUE(found);
  // The answer is the logged event's id, e1, not the message id m1 that was passed in.
  EXPECT_EQ(*found, std::optional<std::string>("e1"));

  auto reversed = run(reverse_goal_contributions_job(*engine_, core::Platform::Tips, "t9"));
  ASSERT_TRUE(reversed) << to_text(reversed.error());
  // An unknown source id succeeds with an empty answer.
  EXPECT_FALSE(reversed->event);
  EXPECT_TRUE(reversed->goals.empty());
  auto logged = run(reverse_goal_contributions_job(*engine_, core::Platform::Twitch, "m1"));
  ASSERT_TRUE(logged);
  ASSERT_TRUE(logged->event);
  EXPECT_EQ(logged->event->id, "e1");
}

}  // namespace
}  // namespace corvalith::engine
