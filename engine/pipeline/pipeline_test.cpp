/*
 * Drives a started engine from the outside: events go into its queue, and the results are read
 * back as live and overlay frames, database rows, recorded decisions and the alert queue. The
 * pipeline runs on the runtime's threads beside the test, so a test waits for a frame before it
 * reads the store or moves the clock. Events are handled in queue order, which lets one awaited
 * event stand for those pushed before it. The frame readers drop the types they were not asked
 * for, so on one channel frames must be asked for in the order they are sent. The later tests
 * leave the event stages and follow the alert queue through pausing, deadlines, restart and quit.
 */
#include "engine/pipeline/pipeline.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/pipeline/pipeline_fixture.hpp"
#include "engine/chat/platform_key_set.hpp"
#include "store/tables/alerts/alert_queue.hpp"
#include "store/tables/audience/loyalty.hpp"

namespace corvalith::engine {
namespace {

using namespace pipeline_testing;

// Follows one event through the whole road. The clock stands still at kStart, so each time the
// pipeline takes from it can be compared exactly.
TEST_F(Pipeline, AFollowIsStampedLoggedDecidedQueuedAndShown) {
  core::Event e = follow("f-1");
  e.occurred_at = 0;
  push(e);

  const json::Value shown = next_live("event");
  const json::Value& data = shown["data"];
  // A live frame carries the event's number inside its data, while an overlay frame carries one at
  // the top level, which next_overlay compares with the number it was sent under.
  EXPECT_FALSE(shown.contains("seq"));
  // The fixture fills in an id of its own; stamp_event_times replaces it with a new ULID, which is
  // 26 characters long.
  EXPECT_NE(data["id"], "connector-id");
  EXPECT_EQ(data["id"].get<std::string>().size(), 26u);
  EXPECT_EQ(data["received_at"], kStart);
  EXPECT_EQ(data["occurred_at"], kStart);  // none given: the intake time
  const auto seq = data["seq"].get<std::uint64_t>();

  const json::Value alert = next_overlay("alert");
  EXPECT_EQ(alert["data"]["event_id"], data["id"]);
  // The event takes its number before its stages run, and the alert frame takes a later one from
  // the same counter, so a strict comparison holds even when other frames come between.
  EXPECT_GT(alert["seq"].get<std::uint64_t>(), seq);  // one counter for both

  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id = 'f-1' AND kind = 'follow' AND origin = 'live'"), 1);
  const auto why = engine_->decisions().latest_for(data["id"].get<std::string>());
  ASSERT_TRUE(why);
  EXPECT_TRUE(why->alerted);
  EXPECT_TRUE(why->reasons.empty());

  // The event frame is kept for a client that reconnects.
  const ReplaySince missed = engine_->bus().frames_since(seq - 1);
  // Asking from one below the event's number returns the event's frame and nothing else: the
  // overlay's alert has a higher number but is not kept in this list.
  ASSERT_EQ(missed.frames.size(), 1u);
  EXPECT_EQ(*missed.frames[0], json::value_to_text(shown));  // compact, sorted: the frame text itself

  // note_latest_event changes a platform entry that exists already and adds none, so the lookup
  // relies on an entry for twitch being there from the start.
  const auto status = engine_->settings().read([](const SettingsState& s) { return s.platform_states.at("twitch"); });
  EXPECT_EQ(status.last_event_at, kStart);
}

TEST_F(Pipeline, RepeatsEndAtTheFilterOrTheLogAndTestEventsSkipBoth) {
  base::testing::LogCapture log;
  handled(follow("f-1"));
  push(follow("f-1"));  // within the filter's memory
  // 16 minutes is longer than the duplicate filter remembers an event, so the next copy gets past
  // it and meets the log's own check.
  clock_->advance(16 * 60'000);
  push(follow("f-1"));  // forgotten by the filter, refused by the log
  // The sample has the same source id on purpose: a test event skips the duplicate filter and is
  // not logged, yet still gets its frame. The two repeats end before theirs, so the next matching
  // frame is the sample's.
  core::Event sample = follow("f-1", core::EventOrigin::Test);
  const json::Value shown = handled(sample);
  EXPECT_EQ(shown["data"]["origin"], "test");

  EXPECT_EQ(log.count("duplicate dropped"), 1u);
  // Four follows were pushed and one row exists: one copy was dropped by the filter, one was
  // refused by the log and the sample was not written.
  EXPECT_EQ(count("SELECT COUNT(*) FROM events"), 1);
  EXPECT_EQ(engine_->bus().frames_since(0).frames.size(), 2u);  // the first follow and the sample
}

TEST_F(Pipeline, UnfinishedTipsKeepTheirOwnKeyAndARefundedPaymentRaisesNoAlertLater) {
  base::testing::LogCapture log;
  // handled compares the source id as a prefix, which is why waiting for "pi_1" finds the frame of
  // an event that mark_tip_status has renamed to "pi_1#refunded".
  handled(tip("pi_1", core::TipStatus::Refunded));
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id = 'pi_1#refunded'"), 1);

  // The reversal is an event of its own with its own source id; it names the payment it takes back
  // in its kind.
  core::Event marker;
  marker.platform = core::Platform::Tips;
  marker.source_id = "pi_1#refund";
  marker.kind = core::EventKind::Reversal{"pi_1", core::ReversalReason::Refund};
  handled(marker);

  // The captured tip keeps the plain key "pi_1", so the filter sees it as new and it reaches the
  // refund check. It ends there without an event frame, so the test waits for the follow behind it
  // instead.
  push(tip("pi_1", core::TipStatus::Captured));
  handled(follow("after"));
  EXPECT_TRUE(log.contains("a tip arrived after its refund; not alerting source=pi_1"));
  // No row either, because the refund check comes before the insert.
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id = 'pi_1'"), 0);
}

TEST_F(Pipeline, ABrokenEventLogStillLetsEveryEventThrough) {
  base::testing::LogCapture log;
  // Without the table the joint store transaction fails, and finish_event then takes the steps one
  // by one. There log_event reports the failure and returns true, since false would mean a
  // duplicate and end the event.
  ASSERT_TRUE(engine_->store().with_write_transaction(
      [](store::Connection& c) { return c.execute_batch("DROP TABLE events"); }));
  const json::Value shown = handled(follow("f-1"));
  EXPECT_TRUE(log.contains("couldn't log an event; continuing"));
  // The result is not needed: next_overlay records a test failure itself when no alert arrives
  // within five seconds.
  next_overlay("alert");
  EXPECT_TRUE(engine_->decisions().latest_for(shown["data"]["id"].get<std::string>()));
}

TEST_F(Pipeline, EveryDecisionKeepsItsReasons) {
  // With test alerts off, the raid sample below is refused for that reason.
  engine_->settings().update([](SettingsState& s) { s.app.test_alerts = false; });
  struct Case {
    core::Event event;
    std::string reason;
  };
  core::Event raid_sample;
  raid_sample.origin = core::EventOrigin::Test;
  raid_sample.kind = core::EventKind::Raid{viewer("r1"), 5};
  // Two reasons could apply here, a backfilled event and an unfinished payment. The expected
  // answer is the payment's, which fixes the order in which the checks win.
  core::Event pending_backfill = tip("pi_2", core::TipStatus::Pending);
  pending_backfill.origin = core::EventOrigin::Backfill;
  core::Event chat;
  chat.kind = core::EventKind::ChatMessage{viewer("c1"), core::Content{"hi", {}}};
  const Case cases[] = {
      {follow("b-1", core::EventOrigin::Backfill), std::string(kReasonReconnect)},
      {pending_backfill, std::string(kReasonUnconfirmedPayment)},
      {tip("pi_3", core::TipStatus::Pending), std::string(kReasonUnconfirmedPayment)},
      {raid_sample, std::string(kReasonTestOff)},
      {tip("pi_4", core::TipStatus::Captured), "No turned-on alert rule covers tip on Tips."},
  };
  // No rule for tips.
  engine_->settings().update([](SettingsState& s) {
    // Removes a rule as a whole when tip is among its kinds. The captured tip passes the earlier
    // checks and has to find no rule, while the other cases are refused for reasons that do not
    // depend on this.
    std::erase_if(s.alert_rules, [](const core::AlertRule& r) {
      return std::find(r.kinds.begin(), r.kinds.end(), "tip") != r.kinds.end();
    });
  });
  // The decision is made before the event frame is pushed, so once handled returns the reasons can
  // be read without a further wait.
  for (const auto& c : cases) {
    const json::Value shown = handled(c.event);
    const auto why = engine_->decisions().latest_for(shown["data"]["id"].get<std::string>());
    ASSERT_TRUE(why) << c.reason;
    EXPECT_FALSE(why->alerted);
    EXPECT_EQ(why->reasons, std::vector<std::string>{c.reason});
  }
  // A chat message is never decided.
  const json::Value said = handled(chat);
  // goes_to_alert_decision is false for chat, so there is no decision record at all, which differs
  // from a record that says no alert was raised.
  EXPECT_FALSE(engine_->decisions().latest_for(said["data"]["id"].get<std::string>()));
  EXPECT_EQ(run(alert_queue_view(*engine_)).waiting.size(), 0u);
}

TEST_F(Pipeline, AGiftedSubscriptionRaisesNoAlertOfItsOwn) {
  core::Event gifted;
  core::EventKind::Subscription sub;
  sub.actor = viewer("s1");
  // The giver alone makes the difference: goes_to_alert_decision lets a subscription through when
  // gifted_by is empty.
  sub.gifted_by = viewer("g1");
  gifted.kind = sub;
  const json::Value shown = handled(gifted);
  EXPECT_FALSE(engine_->decisions().latest_for(shown["data"]["id"].get<std::string>()));
}

TEST_F(Pipeline, HeldSpeechIsStoredPublishedAndNamedInTheReasons) {
  engine_->settings().update([](SettingsState& s) {
    s.tts.enabled = true;
    s.tts.hold_for_approval = true;
  });
  core::Event paid;
  core::EventKind::PaidMessage m;
  m.actor = viewer("p1");
  m.money = core::Money{50'000, "USD"};
  m.content = core::Content{"read this out please", {}};
  paid.kind = m;
  push(paid);
  // This list is published while the alert is decided, before the event's own frame. Asking for
  // the event first would read past the list and lose it.
  const json::Value list = next_live("tts_pending");
  const json::Value shown = next_live("event");
  ASSERT_EQ(list["data"].size(), 1u);
  EXPECT_EQ(list["data"][0]["event_id"], shown["data"]["id"]);
  EXPECT_EQ(list["data"][0]["name"], "Viewer p1");
  EXPECT_EQ(list["data"][0]["platform"], "twitch");
  EXPECT_EQ(count("SELECT COUNT(*) FROM tts_pending"), 1);
  const auto why = engine_->decisions().latest_for(shown["data"]["id"].get<std::string>());
  ASSERT_TRUE(why);
  // The alert itself goes ahead; the reason recorded beside it explains why its speech is still
  // waiting.
  EXPECT_TRUE(why->alerted);
  EXPECT_EQ(why->reasons, std::vector<std::string>{std::string(kReasonWaitingApproval)});
}

TEST_F(Pipeline, AHeldChatMessageShowsWhyAndSkipsItsFollowUps) {
  engine_->settings().update([](SettingsState& s) { s.panic_on = true; });
  core::Event chat;
  chat.source_id = "m-1";
  core::Actor newcomer = viewer("c1");
  // The first-time role together with panic mode is what gets this message held; the same role
  // also gives the newcomer the "first" greeting.
  newcomer.roles = core::role::FIRST_TIME;
  chat.kind = core::EventKind::ChatMessage{newcomer, core::Content{"hello", {}}};
  const json::Value shown = handled(chat);
  const std::string id = shown["data"]["id"];
  // The closing stages push the event frame, then the held reason, then the greeting, so both can
  // still be read after handled has returned.
  const json::Value held = next_live("held");
  EXPECT_EQ(held["data"]["event_id"], id);
  EXPECT_EQ(held["data"]["reason"], "first message during panic mode");
  const json::Value greeted = next_live("chatter");
  EXPECT_EQ(greeted["data"], (json::Value{{"event_id", id}, {"kind", "first"}}));

  // All three under the event's own number, in that order.
  const ReplaySince ring = engine_->bus().frames_since(0);
  ASSERT_EQ(ring.frames.size(), 3u);
  EXPECT_NE(ring.frames[1]->find("\"type\":\"held\""), std::string::npos);
  EXPECT_NE(ring.frames[2]->find("\"type\":\"chatter\""), std::string::npos);
  // Holding a message does not keep it out of the log: the row is there and marked hidden.
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id = 'm-1' AND hidden = 1"), 1);
  EXPECT_TRUE(engine_->held_messages().contains(core::Platform::Twitch, "m-1"));
}

TEST_F(Pipeline, APlatformsModerationTakesTheMessageAndTheUserOffScreen) {
  core::Event chat;
  chat.source_id = "m-9";
  chat.kind = core::EventKind::ChatMessage{viewer("c2"), core::Content{"read me", {}}};
  const std::string chat_id = handled(chat)["data"]["id"];
  // The waiting speech row is planted by hand because the pipeline does not queue chat speech. It
  // points at the chat's event id, which ties it to the message about to be deleted.
  ASSERT_TRUE(engine_->store().with_write_transaction([&](store::Connection& c) {
    return c.execute_batch("INSERT INTO tts_pending(id, event_id, text, created_at) VALUES ('h1', '" + chat_id +
                           "', 'read me', 1)");
  }));

  core::Event deleted;
  deleted.kind = core::EventKind::MessageDeleted{"m-9"};
  push(deleted);
  // The handler for the deletion runs before the closing stages, so the emptied list comes ahead
  // of the event frame read next.
  EXPECT_TRUE(next_live("tts_pending")["data"].empty());
  const auto seq = next_live("event")["data"]["seq"].get<std::uint64_t>();
  const json::Value gone = next_overlay("delete_message");
  // The overlay's delete frame goes out under the number of the deletion event and takes none of
  // its own.
  EXPECT_EQ(gone["seq"], seq);
  EXPECT_EQ(gone["data"], (json::Value{{"message_id", "m-9"}, {"platform", "twitch"}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM tts_pending"), 0);

  core::Event ban;
  core::Actor nameless = viewer("x");
  // A ban can name a user without an id; the overlay frame then says null for it and is still
  // sent.
  nameless.id.reset();
  ban.kind = core::EventKind::Ban{nameless, std::nullopt, std::nullopt};
  push(ban);
  EXPECT_TRUE(next_overlay("delete_user")["data"]["user_id"].is_null());
}

TEST_F(Pipeline, ViewerCountsAndConnectorStatesChangeLiveStateOnly) {
  auto count_on = [](core::Platform p, std::uint64_t n) {
    core::Event e;
    e.platform = p;
    e.kind = core::EventKind::ViewerCount{n};
    return e;
  };
  push(count_on(core::Platform::Twitch, 10));
  push(count_on(core::Platform::Youtube, 4));
  // The first state frame follows the Twitch count and is skipped; the second one, after
  // YouTube's, holds both.
  next_overlay("state");
  EXPECT_EQ(next_overlay("state")["data"]["viewers"], (json::Value{{"twitch", 10}, {"youtube", 4}}));
  push(count_on(core::Platform::Twitch, 2));
  next_overlay("state");
  // The peak is over all platforms together: 10 + 4 = 14. Twitch's drop to 2 brings the sum to 6
  // and leaves the peak alone, and the state frame awaited above shows that the drop has been
  // handled.
  EXPECT_EQ(engine_->settings().read([](const SettingsState& s) { return s.peak_viewers; }), 14u);

  core::Event signed_out;
  signed_out.platform = core::Platform::Kick;
  signed_out.kind = core::EventKind::Connector{core::ConnectorStatus::SignInNeeded{}};
  std::size_t statuses = 0, notices = 0;
  // Reads live frames until `done` says so; counts the status frames and notices on the way.
  auto read_until = [&](auto done) {
    for (;;) {
      auto got = run(async::with_timeout(live_.recv(), 5s));
      ASSERT_TRUE(got && *got);
      const auto v = json::parse_value(***got);
      ASSERT_TRUE(v);
      if ((*v)["type"] == "status") {
        ++statuses;
        EXPECT_EQ((*v)["data"]["connectors"]["kick"]["state"], "sign_in_needed");
      }
      if ((*v)["type"] == "notice") {
        ++notices;
        EXPECT_EQ((*v)["data"]["message"], "Kick needs you to sign in again.");
        EXPECT_EQ((*v)["data"]["key"], "account:kick");
      }
      if (done(*v)) return;
    }
  };
  push(signed_out);
  // The first report is handled before the clock moves on.
  read_until([](const json::Value& v) { return v["type"] == "status"; });
  // Connector reports go through the duplicate filter, so the second needs an intake time outside
  // the window. Had the first still been queued when the clock moved, both would carry the same
  // time and the second would be dropped.
  clock_->advance(11'000);  // a repeat within 10 s is the same report
  push(signed_out);
  // The follow closes the count: once its event frame is read, both reports have been handled.
  push(follow("marker"));
  read_until([](const json::Value& v) { return v["type"] == "event" && v["data"]["kind"]["type"] == "follow"; });
  EXPECT_EQ(count("SELECT COUNT(*) FROM events"), 1);  // the marker alone
  // Viewer counts and connector reports return before the closing stages, so the one frame kept
  // for replay is the follow's.
  EXPECT_EQ(engine_->bus().frames_since(0).frames.size(), 1u);
  EXPECT_EQ(statuses, 2u);
  // The repeated report sends its status again but does not raise the sign-in notice a second
  // time.
  EXPECT_EQ(notices, 1u);
}

TEST_F(Pipeline, TheTrayTogglePausesARunningQueueAndResumesAPausedOne) {
  auto paused = [&] { return run(alert_queue_view(*engine_)).paused; };
  ASSERT_FALSE(async::block_on(runtime_->executor(), toggle_alert_pause(engine_)));  // no fault
  EXPECT_TRUE(paused());
  ASSERT_FALSE(async::block_on(runtime_->executor(), toggle_alert_pause(engine_)));  // no fault
  EXPECT_FALSE(paused());
  (void)run(pause_alert_queue(*engine_));  // paused elsewhere, as the API does
  // The pause came from another path than the toggle, so this passes only if the toggle looks at
  // the queue's present state and not at what it did last.
  ASSERT_FALSE(async::block_on(runtime_->executor(), toggle_alert_pause(engine_)));  // no fault
  EXPECT_FALSE(paused());
}

// The dispatcher on the manual clock: the alert on screen ends at its deadline
// (an acknowledgement restarts it once), the next starts one gap later.
TEST_F(Pipeline, TheDispatcherKeepsTheDeadlineAndTheGap) {
  push(follow("a"));
  push(follow("b"));
  const json::Value first = next_overlay("alert");
  const auto duration = first["data"]["duration_ms"].get<std::int64_t>();
  const std::int64_t grace = core::QueueTuning{}.ack_grace_ms;
  const std::string first_id = first["data"]["alert_id"];

  clock_->advance(1'000);
  (void)run(alert_shown_on_overlay(*engine_, first_id));
  // A task has to be asleep on the manual clock before it is moved, so that the move reaches its
  // timer.
  ASSERT_TRUE(clock_->wait_for_sleepers(1));
  // With D for duration and G for grace, the alert was due at D + G and the acknowledgement at
  // 1,000 ms moves that to 1,000 + D + G. The clock now stands 999 ms past the old deadline and 1
  // ms short of the new one.
  clock_->advance(duration + grace - 1);  // the old deadline has passed, the new one not yet
  ASSERT_TRUE(run(alert_queue_view(*engine_)).playing);

  clock_->advance(1);
  const json::Value hide = next_overlay("alert_hide");
  EXPECT_EQ(hide["data"]["alert_id"], first_id);
  EXPECT_GT(hide["seq"].get<std::uint64_t>(), first["seq"].get<std::uint64_t>());

  ASSERT_TRUE(clock_->wait_for_sleepers(1));
  // The gap between two alerts is 600 ms: at 599 nothing is playing, and one more millisecond
  // starts the second.
  clock_->advance(599);
  ASSERT_FALSE(run(alert_queue_view(*engine_)).playing);
  clock_->advance(1);
  const json::Value second = next_overlay("alert");
  EXPECT_NE(second["data"]["alert_id"], first_id);
}

TEST_F(Pipeline, AnAlertWhoseOverlayNeverAnswersEndsAtItsDeadline) {
  push(follow("a"));
  const json::Value shown = next_overlay("alert");
  const auto duration = shown["data"]["duration_ms"].get<std::int64_t>();
  ASSERT_TRUE(clock_->wait_for_sleepers(1));
  // No acknowledgement restarts the deadline here, so it stays at the duration plus the grace,
  // counted from when the alert was shown.
  clock_->advance(duration + core::QueueTuning{}.ack_grace_ms);
  EXPECT_EQ(next_overlay("alert_hide")["data"]["alert_id"], shown["data"]["alert_id"]);
}

TEST_F(Pipeline, AlertsThatWaitedPastTheirTimeFoldOnResume) {
  (void)run(pause_alert_queue(*engine_));
  push(follow("a"));
  push(follow("b"));
  // Waits until all three are in the queue before the clock moves, so that each has waited too
  // long by the time of the resume.
  handled(follow("c"));
  clock_->advance(core::QueueTuning{}.stale_after_ms + 1);
  push(follow("fresh"));
  handled(follow("marker"));
  EXPECT_EQ(run(alert_queue_view(*engine_)).waiting.size(), 5u);  // nothing folds while paused

  (void)run(resume_alert_queue(*engine_));
  const json::Value notice = next_live("notice");
  EXPECT_EQ(notice["data"]["key"], "alerts-folded");
  EXPECT_EQ(notice["data"]["message"], "3 queued alerts went to the event list instead.");
  const json::Value started = next_overlay("alert");
  EXPECT_EQ(started["data"]["title"].is_null(), false);
  // Of the five, a, b and c are folded into the notice, fresh starts playing and marker is left
  // waiting.
  EXPECT_EQ(run(alert_queue_view(*engine_)).waiting.size(), 1u);
}

TEST_F(Pipeline, TheQueueComesBackAfterARestartWithItsSpeechKept) {
  (void)run(pause_alert_queue(*engine_));
  push(follow("a"));
  handled(follow("b"));
  // A waiting alert's speech clip, as the speech task attaches it.
  const std::string alert_id = run(alert_queue_view(*engine_)).waiting.front().alert.alert_id;
  (void)run(change_alert_queue(*engine_, [](core::AlertQueue& q, std::int64_t) {
    // Writes the clip's name straight into the queue through change_alert_queue, so no speech has
    // to be made for the test.
    q.waiting.front().alert.tts_audio = "clip-1";
    return core::QueueEffects{};
  }));

  // The folder outlives the engine and the runtime, so what the new engine shows was read back
  // from the database. The pause set at the start keeps both alerts waiting across the restart.
  restart();
  const core::AlertQueueView view = run(alert_queue_view(*engine_));
  EXPECT_TRUE(view.paused);
  ASSERT_EQ(view.waiting.size(), 2u);
  EXPECT_EQ(view.waiting.front().alert.alert_id, alert_id);
  const auto keep = run(speech_keep_list(engine_));
  EXPECT_NE(std::find(keep.begin(), keep.end(), "clip-1"), keep.end());
}


TEST_F(Pipeline, AKnownSupportersFollowPaysItsBonus) {
  core::Event hello;
  hello.source_id = "m-1";
  hello.kind = core::EventKind::ChatMessage{viewer("u1"), core::Content{"hi", {}}};
  // The chat message makes u1 a known viewer first; the follow's bonus depends on that.
  handled(hello);
  handled(follow("f-1"));
  const auto points = store::get_identity_points(engine_->store(), core::Platform::Twitch, "u1");
  ASSERT_TRUE(points && *points);
  // The total equals the follow bonus exactly, so the greeting message itself has added no points.
  EXPECT_EQ(**points, static_cast<std::int64_t>(core::LoyaltyConfig{}.follow_bonus));
  EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_awards"), 1);
}

TEST_F(Pipeline, ABurstsLastQueueIsTheOneSavedAtTheQuit) {
  (void)run(pause_alert_queue(*engine_));
  // Each follow has its own source id, so none is dropped as a repeat, and the paused queue keeps
  // all 40 and the marker: 41.
  for (int i = 0; i < 40; ++i) push(follow("burst-" + std::to_string(i)));
  handled(follow("marker"));
  (void)run(change_alert_queue(*engine_, [](core::AlertQueue& q, std::int64_t) {
    q.muted = true;  // the very last change, right before the quit
    return core::QueueEffects{};
  }));
  const core::AlertQueueView shown = run(alert_queue_view(*engine_));
  ASSERT_EQ(shown.waiting.size(), 41u);

  // Called directly so the saved queue can be read while the store is still at hand. engine_ stays
  // set, so TearDown shuts the same engine down a second time.
  engine_shutdown(*engine_);
  auto stored = store::load_alert_queue(engine_->store());
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ(core::snapshot_alert_queue(**stored), shown);
}

// While the store is held, events pile up in the queue and then go through as
// a burst: their store steps share a transaction, yet every event is handled
// as if it had been alone, in queue order.
TEST_F(Pipeline, ABurstKeepsTheQueueOrderInFramesRowsAndRefunds) {
  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    (void)engine_->store().with_connection([&](store::Connection&) {
      // Signalled from inside the callback, when the store is already taken, so the first event
      // cannot get to it before the holder does.
      held.set_value();
      release.get_future().wait();
      return 0;
    });
  });
  held.get_future().wait();
  push(follow("first"));  // taken alone, then stuck on the store

  core::Event hello;
  hello.source_id = "m-1";
  hello.kind = core::EventKind::ChatMessage{viewer("c1"), core::Content{"hello", {}}};
  core::Event again = hello;
  again.source_id = "m-2";
  core::Event refund;
  refund.platform = core::Platform::Tips;
  refund.source_id = "pi_9#refund";
  refund.kind = core::EventKind::Reversal{"pi_9", core::ReversalReason::Refund};
  // The reversal may not share a transaction, so it ends the group before it and is handled alone.
  // The captured tip after it is taken in later, when the refund is already logged, and so is
  // turned away.
  const std::vector<core::Event> burst = {hello, follow("f-1"), again, refund, tip("pi_9", core::TipStatus::Captured),
                                          follow("f-2")};
  for (const core::Event& e : burst) push(e);
  release.set_value();
  holder.join();

  std::vector<std::string> shown;
  std::uint64_t last_seq = 0;
  // Seven events were pushed with "first", and the refunded tip shows no frame, which leaves six,
  // the size of the burst.
  while (shown.size() < burst.size()) {  // the refunded tip ends before its frame
    const json::Value frame = next_live("event");
    ASSERT_FALSE(frame.is_null());
    const auto seq = frame["data"]["seq"].get<std::uint64_t>();
    // Greater, not one more: the refunded tip takes its number too and leaves a gap.
    EXPECT_GT(seq, last_seq);
    last_seq = seq;
    shown.push_back(frame["data"]["source_id"].get<std::string>());
  }
  const std::vector<std::string> in_order = {"first", "m-1", "f-1", "m-2", "pi_9#refund", "f-2"};
  EXPECT_EQ(shown, in_order);
  auto logged = engine_->store().with_reader_connection([](store::Connection& c) {
    return store::query_rows(c, "SELECT source_id FROM events ORDER BY seq", {}, store::col0_text);
  });
  ASSERT_TRUE(logged);
  EXPECT_EQ(*logged, in_order);
  // Both messages come from the same viewer and may share one transaction; each must still be
  // counted.
  EXPECT_EQ(count("SELECT messages FROM viewer_identities WHERE user_id = 'c1'"), 2);
}

TEST_F(Pipeline, OverlaysSeeShownChatAndLiveAudienceEventsOnly) {
  core::Event chat;
  chat.source_id = "m-1";
  chat.kind = core::EventKind::ChatMessage{viewer("c1"), core::Content{"hi", {}}};
  push(chat);
  push(follow("f-test", core::EventOrigin::Test));
  push(tip("t-1", core::TipStatus::Pending));
  // Built from a follow for its platform and source id; the kind is replaced below.
  core::Event gifted = follow("s-1");
  core::EventKind::Subscription sub;
  sub.actor = viewer("g1");
  sub.gifted_by = viewer("g2");
  gifted.kind = sub;
  push(gifted);
  engine_->settings().update([](SettingsState& s) { s.panic_on = true; });
  core::Event held = chat;
  held.source_id = "m-2";
  core::Actor newcomer = viewer("c2");
  newcomer.roles = core::role::FIRST_TIME;
  held.kind = core::EventKind::ChatMessage{newcomer, core::Content{"held back", {}}};
  push(held);
  push(tip("t-2", core::TipStatus::Captured));
  push(follow("f-live"));

  // In order, each under its own number: the shown chat line for the chat
  // boxes, then the captured tip and the live follow for the event lists.
  std::vector<std::pair<std::string, std::size_t>> seen;
  // The live follow was pushed last, so once it arrives, anything the overlays were wrongly sent
  // from the events before it would already be in the list.
  while (seen.empty() || seen.back().first != "follow") {
    auto got = run(async::with_timeout(overlay_.recv(), 5s));
    ASSERT_TRUE(got && *got) << "no overlay event frame for the live follow";
    auto v = json::parse_value(*(**got)->frame);
    ASSERT_TRUE(v);
    // Alerts and state changes use the same channel and are skipped here.
    if ((*v)["type"] != "event") continue;
    EXPECT_EQ((*v)["seq"], (**got)->seq);
    EXPECT_EQ((*v)["data"]["seq"], (**got)->seq);
    EXPECT_FALSE((*v)["data"].contains("raw"));
    seen.emplace_back((*v)["data"]["kind"]["type"].get<std::string>(), (**got)->target.index());
  }
  // The target is compared by which alternative it holds, so a default-made one of each kind
  // supplies the index.
  const std::size_t chat_target = OverlayTarget{overlay_target::ChatWidgets{}}.index();
  const std::size_t alert_target = OverlayTarget{overlay_target::AlertWidgets{}}.index();
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::size_t>>{
                      {"chat_message", chat_target}, {"tip", alert_target}, {"follow", alert_target}}));
}

}  // namespace
}  // namespace corvalith::engine
