/*
 * Runs the intake job against a test engine's store and checks both its answers and the rows it
 * leaves. Builders make chat messages and follows, take_in derives the steps from an event and
 * runs one job for it, and count reads the tables back. SQL triggers make a chosen insert fail,
 * which shows how much of the work each kind of failure takes back. The last test sends three
 * events as one group through three such failures.
 */
#include "engine/events/event_intake_job.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/test_engine.hpp"
#include "store/db/sqlite.hpp"

namespace corvalith::engine {
namespace {

// The record id and the source id are separate so that one message can arrive twice under
// different ids, as ("e1", "m1") and then ("e2", "m1"). The sender is u1 each time, so counts add
// up on one viewer.
core::Event chat(std::string id, std::string source) {
  core::Event e;
  e.id = std::move(id);
  e.platform = core::Platform::Twitch;
  e.source_id = std::move(source);
  core::Actor a;
  a.platform = core::Platform::Twitch;
  a.id = "u1";
  a.login = "u1";
  a.display_name = "U1";
  e.kind = core::EventKind::ChatMessage{a, core::Content{"hi", {}}};
  return e;
}

class EventIntakeJob : public testing::EngineTest {
 protected:
  std::int64_t count(std::string_view sql) {
    auto n = engine_->store().with_reader_connection(
        [&](store::Connection& c) { return store::query_one(c, sql, {}, store::col0_i64); });
    // A failed read answers -1, which no COUNT can give, so it can't pass for an expected 0.
    EXPECT_TRUE(n);
    return n ? *n : -1;
  }
  EventIntake take_in(core::Event e) {
    // The event is copied into the job, not moved: the order in which arguments are evaluated is
    // unspecified, so a move could empty it before event_intake_steps reads it.
    auto r = run(take_in_event_job(*engine_, e, event_intake_steps(e)));
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    return r ? *r : EventIntake{};
  }
};

TEST_F(EventIntakeJob, LogsAndRecordsTheChatterTogetherButNotTwice) {
  const EventIntake first = take_in(chat("e1", "m1"));
  EXPECT_FALSE(first.duplicate);
  ASSERT_TRUE(first.chat && first.chat->activity);
  EXPECT_TRUE(first.chat->activity->first_message);

  // The same message again: the log has it, so the chatter isn't counted again.
  const EventIntake again = take_in(chat("e2", "m1"));
  // The new record id e2 doesn't help: the log knows the message by its source id m1.
  EXPECT_TRUE(again.duplicate);
  EXPECT_FALSE(again.chat);
  EXPECT_EQ(count("SELECT COUNT(*) FROM events"), 1);
  EXPECT_EQ(count("SELECT messages FROM viewer_identities WHERE user_id = 'u1'"), 1);
}

TEST_F(EventIntakeJob, AFailedChatRecordKeepsTheLoggedEvent) {
  // Fails after the record wrote its first row.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON viewer_identities BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // RAISE(ABORT) undoes its own statement and leaves the transaction open, so the event logged
  // before it can still be committed.
  const EventIntake taken = take_in(chat("e1", "m1"));
  // A chat answer without an activity means the record was tried and failed; a duplicate has no
  // chat answer at all.
  ASSERT_TRUE(taken.chat);
  EXPECT_FALSE(taken.chat->activity);
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE id = 'e1'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM viewers"), 0);  // the record's own rows went back
}

TEST_F(EventIntakeJob, ACapturedTipRefundedFirstWritesNothing) {
  core::Event refund;
  refund.id = "r1";
  refund.platform = core::Platform::Tips;
  // The refund is logged under a key of its own, so it doesn't take the tip's "tip-1"; the tip is
  // named inside the Reversal.
  refund.source_id = "tip-1#refund";
  refund.kind = core::EventKind::Reversal{"tip-1", core::ReversalReason::Refund};
  (void)take_in(refund);

  core::Event tip;
  tip.id = "t1";
  tip.platform = core::Platform::Tips;
  tip.source_id = "tip-1";
  core::EventKind::Tip t;
  t.money = core::Money{500, "USD"};
  // The refund check is for captured tips, so the status has to be set for this test to reach it.
  t.status = core::TipStatus::Captured;
  tip.kind = t;
  EXPECT_TRUE(take_in(tip).tip_reversed);
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE id = 't1'"), 0);
}

core::Event follow(std::string id) {
  core::Event e;
  e.id = id;
  e.platform = core::Platform::Twitch;
  // Derived from the id, so that e2 and e3 are not taken for repeats of each other.
  e.source_id = "f-" + id;
  core::Actor a;
  a.platform = core::Platform::Twitch;
  a.id = "u2";
  a.display_name = "U2";
  e.kind = core::EventKind::Follow{a};
  return e;
}

// Three events in one transaction, the middle one failing in its own way.
TEST_F(EventIntakeJob, AGroupLosesOnlyWhatFailedAndAnswersAfterTheCommit) {
  struct Case {
    std::string_view name;
    std::string_view trap;  // makes the second event fail
    bool whole_group_fails;
  };
  const Case cases[] = {
      // The event alone: the others' rows, the chat record among them, stay.
      {"one event", "CREATE TRIGGER trap BEFORE INSERT ON events WHEN NEW.id = 'e2' BEGIN SELECT RAISE(ABORT, 'refused'); END",
       false},
      // A failure that ends the transaction takes the events before it too.
      {"the transaction", "CREATE TRIGGER trap BEFORE INSERT ON events WHEN NEW.id = 'e2' BEGIN SELECT RAISE(ROLLBACK, 'gone'); END",
       true},
      // The commit itself fails: nothing may be reported as written.
      {"the commit",
       "CREATE TABLE owed(ref TEXT REFERENCES events(id) DEFERRABLE INITIALLY DEFERRED);"
       "CREATE TRIGGER trap AFTER INSERT ON events WHEN NEW.id = 'e2' BEGIN INSERT INTO owed VALUES ('none'); END",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse the same ids and source ids, so rows left from one case would turn the next
    // one's events into duplicates, and its trigger would still fire.
    sql("DELETE FROM events; DELETE FROM viewer_identities; DELETE FROM viewers; DROP TRIGGER IF EXISTS trap; "
        "DROP TABLE IF EXISTS owed");
    sql(c.trap);
    std::vector<EventIntakeRequest> requests;
    for (core::Event e : {chat("e1", "m1"), follow("e2"), follow("e3")}) {
      // The steps are worked out before the event is moved into the request.
      EventIntakeSteps steps = event_intake_steps(e);
      requests.push_back({std::move(e), steps});
    }
    auto answers = run(take_in_events_job(*engine_, std::move(requests)));
    if (c.whole_group_fails) {
      EXPECT_FALSE(answers);
      // e1 was inserted before e2 failed, so a count of 0 shows that its rows went back too.
      EXPECT_EQ(count("SELECT COUNT(*) FROM events"), 0);
      EXPECT_EQ(count("SELECT COUNT(*) FROM viewers"), 0);
      continue;
    }
    ASSERT_TRUE(answers) << to_text(answers.error());
    ASSERT_EQ(answers->size(), 3u);
    EXPECT_TRUE((*answers)[0] && (*answers)[0]->chat && (*answers)[0]->chat->activity);
    // Here the job succeeded and only e2's own answer holds an error.
    EXPECT_FALSE((*answers)[1]);
    EXPECT_TRUE((*answers)[2] && !(*answers)[2]->duplicate);
    // Three events less the refused e2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM events"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE id IN ('e1', 'e3')"), 2);
    EXPECT_EQ(count("SELECT messages FROM viewer_identities WHERE user_id = 'u1'"), 1);
  }
}

}  // namespace
}  // namespace corvalith::engine
