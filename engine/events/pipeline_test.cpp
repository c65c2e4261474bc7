/*
 * Drives the event pipeline end to end: a test pushes core events into a running engine and checks
 * what comes out as live frames, overlay frames, database rows, stored decisions and in-memory
 * state. Pushing doesn't wait for handling, so the tests synchronise by reading frames until the
 * event they pushed appears, often a harmless follow pushed last as a marker. Reading a frame
 * consumes it, so the order of the reads matters. Time comes from a manual clock that stands still
 * until a test moves it, which makes deadlines, gaps and intervals exact. One test calls its
 * function directly and needs no engine.
 */
#include "engine/events/pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "core/alerts/alert_queue_view.hpp"
#include "engine/alerts/alert_decision.hpp"
#include "engine/alerts/alert_decisions.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/start/start.hpp"
#include "engine/tasks/housekeeping.hpp"
#include "engine/accounts/channel_totals.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/accounts/platform_changes.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/health/open_health_record.hpp"
#include "store/tables/audience/goals.hpp"
#include "store/tables/settings/settings_docs.hpp"
#include "engine/testing/manual_clock.hpp"
#include "store/db/database.hpp"
#include "store/db/sqlite.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

// The manual clock's first reading, in milliseconds. Expected times are built on it: a stream that
// starts here and ends after advances of 1'000 and 60'000 must end at kStart + 61'000.
constexpr std::int64_t kStart = 1'700'000'000'000;

// One id fills the login and the display name too, so viewer("p1") is shown as "Viewer p1". The
// platform is Twitch until a caller overwrites it.
core::Actor viewer(std::string id) {
  core::Actor a;
  a.platform = core::Platform::Twitch;
  a.id = id;
  a.login = id;
  a.display_name = "Viewer " + id;
  return a;
}

// The actor is u1 each time and the connector id is fixed, so two follows differ just by source id
// and origin. That makes the source id the thing that decides whether a follow is a repeat.
core::Event follow(std::optional<std::string> source, core::EventOrigin origin = core::EventOrigin::Live) {
  core::Event e;
  e.id = "connector-id";
  e.platform = core::Platform::Twitch;
  e.source_id = std::move(source);
  e.origin = origin;
  e.kind = core::EventKind::Follow{viewer("u1")};
  return e;
}

// The amount is fixed at 500 USD, the figure the goal and the money totals are later checked
// against. The actor's platform is changed to match the event's, since viewer() sets Twitch.
core::Event tip(std::string source, core::TipStatus status) {
  core::Event e;
  e.platform = core::Platform::Tips;
  e.source_id = std::move(source);
  core::EventKind::Tip t;
  t.actor = viewer("t1");
  t.actor.platform = core::Platform::Tips;
  t.money = core::Money{500, "USD"};
  t.status = status;
  e.kind = t;
  return e;
}

// The engine as the program starts it, on a real SQLite file in a temporary
// folder, with a clock the test moves.
class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  void start() {
    // A new runtime and a new secret store are made on each start, while dir_ and clock_ carry
    // over. After restart() the engine can therefore know just what it saved in the folder.
    runtime_ = std::make_unique<async::Runtime>(async::RuntimeOptions{.workers = 2, .blocking_threads = 2});
    auto started = async::block_on(runtime_->executor(),
                                   engine_start(EnvConfig{}, dir_.path(), std::make_shared<store::MemorySecrets>(), clock_));
    ASSERT_TRUE(started && *started);
    engine_ = std::move(**started);
    // Both subscriptions are taken before a test pushes anything, so the frames of its first event
    // already have a receiver waiting.
    live_ = engine_->bus().subscribe_live();
    overlay_ = engine_->bus().subscribe_overlay();
  }

  // Ends the run as a quit would: the runtime goes with every task, then the
  // engine; the folder stays.
  void restart() {
    engine_.reset();
    // The receivers belong to the old engine's bus. They are emptied here, and start() subscribes
    // again on the new one, so unread frames of the earlier run don't carry over.
    live_ = {};
    overlay_ = {};
    runtime_.reset();
    start();
  }

  // Blocks the test's thread until the task has finished on the runtime, then unwraps the outer
  // result. A task with a result layer of its own, such as a timed receive, still hands that layer
  // to the caller to check.
  template <class T>
  T run(async::Task<T> task) {
    auto out = async::block_on(runtime_->executor(), std::move(task));
    EXPECT_TRUE(out);
    return std::move(*out);
  }

  // Returning means the engine accepted the event, not that it has handled it. Use handled() where
  // later checks need the effects. The assertion ends this helper, not the calling test.
  void push(core::Event e) { ASSERT_TRUE(run(push_engine_event(*engine_, std::move(e)))); }

  // The next frame of that type (others skipped), as its whole JSON value.
  json::Value next_live(std::string_view type) {
    // Frames of other types are consumed and lost, so a test must ask for types in the order they
    // are sent. The 5 s limit applies to each frame, not to the whole search, and on failure the
    // result is a null value.
    for (;;) {
      auto got = run(async::with_timeout(live_.recv(), 5s));
      if (!got || !*got) {
        ADD_FAILURE() << "no \"" << type << "\" frame";
        return {};
      }
      // Three layers come off here: the time limit's, the receive's and the pointer to the frame
      // text. The first two were checked above.
      auto v = json::parse_value(***got);
      if (v && (*v)["type"] == type) return *v;
    }
  }
  // The overlay has its own receiver, so reading here doesn't use up live frames, nor the other
  // way round.
  json::Value next_overlay(std::string_view type) {
    for (;;) {
      auto got = run(async::with_timeout(overlay_.recv(), 5s));
      if (!got || !*got) {
        ADD_FAILURE() << "no \"" << type << "\" overlay frame";
        return {};
      }
      auto v = json::parse_value(*(**got)->frame);
      if (v && (*v)["type"] == type) {
        // An overlay frame carries its number twice, beside the text and inside it. Both must
        // agree for each frame that is returned.
        EXPECT_EQ((*v)["seq"], (**got)->seq);
        return *v;
      }
    }
  }

  // Runs a query whose first column is one integer. Tests also use it to read a single stored
  // value, not just counts. A failed query gives -1, which matches none of the expected numbers.
  std::int64_t count(std::string_view sql) {
    auto n = engine_->store().with_reader_connection(
        [&](store::Connection& c) { return store::query_one(c, sql, {}, store::col0_i64); });
    EXPECT_TRUE(n);
    return n ? *n : -1;
  }

  // Pushes the event and waits for its own "event" frame: every event pushed
  // before it has been handled then.
  json::Value handled(core::Event e) {
    // Kind and source are copied first because the event is moved into push() two lines down.
    const std::string kind(core::event_kind_name(e.kind));
    const std::optional<std::string> source = e.source_id;
    push(std::move(e));
    for (;;) {
      json::Value shown = next_live("event");
      if (shown.is_null()) return shown;
      const json::Value& data = shown["data"];
      if (data["kind"]["type"] != kind) continue;
      // A prefix is enough because the pipeline may extend the source id: a refunded tip pushed as
      // pi_1 comes back as pi_1#refunded. An event without a source id is matched by kind alone,
      // so no unread frame of that kind may be left from before.
      if (source && !(data["source_id"].is_string() && data["source_id"].get<std::string>().starts_with(*source))) {
        continue;
      }
      return shown;
    }
  }

  // Pushes the event; the live frames up to its own "event" frame, that one last.
  std::vector<json::Value> live_until_handled(core::Event e) {
    // The match is by kind alone, without the source id. An unread event frame of the same kind
    // would end the collection too early, so earlier events of that kind must have been read
    // first.
    const std::string kind(core::event_kind_name(e.kind));
    push(std::move(e));
    std::vector<json::Value> seen;
    for (;;) {
      auto got = run(async::with_timeout(live_.recv(), 5s));
      if (!got || !*got) {
        ADD_FAILURE() << "no \"event\" frame";
        return seen;
      }
      auto v = json::parse_value(***got);
      if (!v) continue;
      // Frames are kept in arrival order, and collecting stops at the event frame. A notice or
      // resync found in the result was therefore sent before the event itself.
      seen.push_back(*v);
      if ((*v)["type"] == "event" && (*v)["data"]["kind"]["type"] == kind) return seen;
    }
  }
  static std::vector<json::Value> of_type(const std::vector<json::Value>& frames, std::string_view type) {
    std::vector<json::Value> out;
    for (const auto& f : frames) {
      if (f["type"] == type) out.push_back(f);
    }
    return out;
  }

  // Declared first and so destroyed last: the folder outlives the engine that has its database
  // open there.
  store::testing::TempFolder dir_;
  std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>(kStart);
  // Members are destroyed in reverse order, so the receivers and the fixture's engine reference go
  // before the runtime they were started on.
  std::unique_ptr<async::Runtime> runtime_;
  EngineRef engine_;
  LiveReceiver live_;
  OverlayReceiver overlay_;
};

TEST_F(Pipeline, AFollowIsStampedLoggedDecidedQueuedAndShown) {
  core::Event e = follow("f-1");
  e.occurred_at = 0;
  push(e);

  const json::Value shown = next_live("event");
  const json::Value& data = shown["data"];
  // A live frame has the event's number inside data, whereas an overlay frame has it at the top
  // level, as the alert below shows.
  EXPECT_FALSE(shown.contains("seq"));
  // The connector's own id is replaced at intake. The new id links the live frame, the alert and
  // the stored decision.
  EXPECT_NE(data["id"], "connector-id");
  EXPECT_EQ(data["id"].get<std::string>().size(), 26u);
  EXPECT_EQ(data["received_at"], kStart);
  EXPECT_EQ(data["occurred_at"], kStart);  // none given: the intake time
  const auto seq = data["seq"].get<std::uint64_t>();

  const json::Value alert = next_overlay("alert");
  EXPECT_EQ(alert["data"]["event_id"], data["id"]);
  EXPECT_GT(alert["seq"].get<std::uint64_t>(), seq);  // one counter for both

  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id = 'f-1' AND kind = 'follow' AND origin = 'live'"), 1);
  const auto why = engine_->decisions().latest_for(data["id"].get<std::string>());
  ASSERT_TRUE(why);
  EXPECT_TRUE(why->alerted);
  EXPECT_TRUE(why->reasons.empty());

  // The event frame is kept for a client that reconnects.
  const ReplaySince missed = engine_->bus().frames_since(seq - 1);
  // The lower bound is exclusive, so asking from seq - 1 returns the event's own frame. The alert
  // has a higher number but isn't among the replay frames, which is why the count is 1.
  ASSERT_EQ(missed.frames.size(), 1u);
  EXPECT_EQ(*missed.frames[0], json::value_to_text(shown));  // compact, sorted: the frame text itself

  const auto status = engine_->settings().read([](const SettingsState& s) { return s.platform_states.at("twitch"); });
  EXPECT_EQ(status.last_event_at, kStart);
}

TEST_F(Pipeline, RepeatsEndAtTheFilterOrTheLogAndTestEventsSkipBoth) {
  base::testing::LogCapture log;
  handled(follow("f-1"));
  push(follow("f-1"));  // within the filter's memory
  // Sixteen minutes are enough for the duplicate filter to forget f-1. The next push gets past it
  // and is stopped by the log, which already holds that source id.
  clock_->advance(16 * 60'000);
  push(follow("f-1"));  // forgotten by the filter, refused by the log
  core::Event sample = follow("f-1", core::EventOrigin::Test);
  // The two repeats publish no event frame, so the next follow with source f-1 has to be the
  // sample. The origin check confirms that the right frame was read.
  const json::Value shown = handled(sample);
  EXPECT_EQ(shown["data"]["origin"], "test");

  // One drop is logged, for the second push alone: the third is refused elsewhere and the test
  // event isn't filtered at all.
  EXPECT_EQ(log.count("duplicate dropped"), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM events"), 1);
  EXPECT_EQ(engine_->bus().frames_since(0).frames.size(), 2u);  // the first follow and the sample
}

TEST_F(Pipeline, UnfinishedTipsKeepTheirOwnKeyAndARefundedPaymentRaisesNoAlertLater) {
  base::testing::LogCapture log;
  handled(tip("pi_1", core::TipStatus::Refunded));
  // The status is added to the key of an unfinished tip, which leaves the plain key pi_1 free for
  // the payment itself.
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id = 'pi_1#refunded'"), 1);

  core::Event marker;
  marker.platform = core::Platform::Tips;
  marker.source_id = "pi_1#refund";
  // The reversal names the payment it undoes in its kind, while its own source id differs. The
  // captured tip below is matched against this stored reversal.
  marker.kind = core::EventKind::Reversal{"pi_1", core::ReversalReason::Refund};
  handled(marker);

  push(tip("pi_1", core::TipStatus::Captured));
  // The captured tip may publish nothing to wait for, so a follow behind it marks the point where
  // it has been handled.
  handled(follow("after"));
  EXPECT_TRUE(log.contains("a tip arrived after its refund; not alerting source=pi_1"));
  // The late payment isn't written under its plain key either, so it leaves no row that could
  // later count as a received tip.
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id = 'pi_1'"), 0);
}

TEST_F(Pipeline, ABrokenEventLogStillLetsEveryEventThrough) {
  base::testing::LogCapture log;
  // With the table gone, each attempt to log an event fails. The event must still reach the live
  // frame, the alert and the decision.
  ASSERT_TRUE(engine_->store().with_write_transaction(
      [](store::Connection& c) { return c.execute_batch("DROP TABLE events"); }));
  const json::Value shown = handled(follow("f-1"));
  EXPECT_TRUE(log.contains("couldn't log an event; continuing"));
  // The returned frame isn't needed: the helper itself fails the test if no alert arrives.
  next_overlay("alert");
  EXPECT_TRUE(engine_->decisions().latest_for(shown["data"]["id"].get<std::string>()));
}

TEST_F(Pipeline, EveryDecisionKeepsItsReasons) {
  // Turned off before the raid sample is pushed, so that a test event is refused for its origin
  // and not for lack of a rule.
  engine_->settings().update([](SettingsState& s) { s.app.test_alerts = false; });
  struct Case {
    core::Event event;
    std::string reason;
  };
  core::Event raid_sample;
  raid_sample.origin = core::EventOrigin::Test;
  raid_sample.kind = core::EventKind::Raid{viewer("r1"), 5};
  // Two reasons could apply here, the backfill origin and the pending payment. The expected result
  // names the payment, so that check takes precedence over the reconnect one.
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
    // Removing the rules that list tips leaves the captured tip pi_4 with nothing to match. It
    // passes the payment check and ends at the rule check, whose text names the kind and the
    // platform.
    std::erase_if(s.alert_rules, [](const core::AlertRule& r) {
      return std::find(r.kinds.begin(), r.kinds.end(), "tip") != r.kinds.end();
    });
  });
  for (const auto& c : cases) {
    const json::Value shown = handled(c.event);
    const auto why = engine_->decisions().latest_for(shown["data"]["id"].get<std::string>());
    // A refused event still has a stored decision. That differs from events that are never
    // decided, for which the lookup finds nothing.
    ASSERT_TRUE(why) << c.reason;
    EXPECT_FALSE(why->alerted);
    // The whole list is compared, so each refused event must hold exactly one reason.
    EXPECT_EQ(why->reasons, std::vector<std::string>{c.reason});
  }
  // A chat message is never decided.
  const json::Value said = handled(chat);
  EXPECT_FALSE(engine_->decisions().latest_for(said["data"]["id"].get<std::string>()));
  EXPECT_EQ(run(alert_queue_view(*engine_)).waiting.size(), 0u);
}

TEST_F(Pipeline, AGiftedSubscriptionRaisesNoAlertOfItsOwn) {
  core::Event gifted;
  core::EventKind::Subscription sub;
  sub.actor = viewer("s1");
  // Naming a giver is what marks the subscription as gifted. Such an event is shown in the live
  // feed but gets no decision at all, not even a refusing one.
  sub.gifted_by = viewer("g1");
  gifted.kind = sub;
  const json::Value shown = handled(gifted);
  EXPECT_FALSE(engine_->decisions().latest_for(shown["data"]["id"].get<std::string>()));
}

TEST_F(Pipeline, HeldSpeechIsStoredPublishedAndNamedInTheReasons) {
  // Both switches are needed: speech has to be on for there to be something to hold, and approval
  // has to be required for it to be held.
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
  // The order of these two reads is part of the test. If the event frame came first, this read
  // would discard it and the next one would time out.
  const json::Value list = next_live("tts_pending");
  const json::Value shown = next_live("event");
  ASSERT_EQ(list["data"].size(), 1u);
  EXPECT_EQ(list["data"][0]["event_id"], shown["data"]["id"]);
  EXPECT_EQ(list["data"][0]["name"], "Viewer p1");
  EXPECT_EQ(list["data"][0]["platform"], "twitch");
  EXPECT_EQ(count("SELECT COUNT(*) FROM tts_pending"), 1);
  const auto why = engine_->decisions().latest_for(shown["data"]["id"].get<std::string>());
  ASSERT_TRUE(why);
  // Reasons don't always mean refusal: the alert went ahead, and the reason explains that its
  // speech is waiting for approval.
  EXPECT_TRUE(why->alerted);
  EXPECT_EQ(why->reasons, std::vector<std::string>{std::string(kReasonWaitingApproval)});
}

TEST_F(Pipeline, AHeldChatMessageShowsWhyAndSkipsItsFollowUps) {
  engine_->settings().update([](SettingsState& s) { s.panic_on = true; });
  core::Event chat;
  chat.source_id = "m-1";
  core::Actor newcomer = viewer("c1");
  // The first-time role is what causes both the hold during panic mode and the greeting frame of
  // kind "first".
  newcomer.roles = core::role::FIRST_TIME;
  chat.kind = core::EventKind::ChatMessage{newcomer, core::Content{"hello", {}}};
  const json::Value shown = handled(chat);
  const std::string id = shown["data"]["id"];
  const json::Value held = next_live("held");
  EXPECT_EQ(held["data"]["event_id"], id);
  EXPECT_EQ(held["data"]["reason"], "first message during panic mode");
  const json::Value greeted = next_live("chatter");
  EXPECT_EQ(greeted["data"], (json::Value{{"event_id", id}, {"kind", "first"}}));

  // All three under the event's own number, in that order.
  const ReplaySince ring = engine_->bus().frames_since(0);
  // Starting from 0 returns all that the replay buffer holds: the event, then the held notice,
  // then the greeting.
  ASSERT_EQ(ring.frames.size(), 3u);
  EXPECT_NE(ring.frames[1]->find("\"type\":\"held\""), std::string::npos);
  EXPECT_NE(ring.frames[2]->find("\"type\":\"chatter\""), std::string::npos);
  // Holding a message doesn't keep it out of the log; its row is marked hidden instead.
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id = 'm-1' AND hidden = 1"), 1);
}

TEST_F(Pipeline, APlatformsModerationTakesTheMessageAndTheUserOffScreen) {
  core::Event chat;
  chat.source_id = "m-9";
  chat.kind = core::EventKind::ChatMessage{viewer("c2"), core::Content{"read me", {}}};
  const std::string chat_id = handled(chat)["data"]["id"];
  // A waiting speech row is added by hand so the deletion has something to clear. It is tied to
  // the engine's event id, not to the platform's m-9, so the deletion has to get from one to the
  // other.
  ASSERT_TRUE(engine_->store().with_write_transaction([&](store::Connection& c) {
    return c.execute_batch("INSERT INTO tts_pending(id, event_id, text, created_at) VALUES ('h1', '" + chat_id +
                           "', 'read me', 1)");
  }));

  core::Event deleted;
  // No platform is set, and the frame below still says twitch: that is the value an event starts
  // with.
  deleted.kind = core::EventKind::MessageDeleted{"m-9"};
  push(deleted);
  EXPECT_TRUE(next_live("tts_pending")["data"].empty());
  const auto seq = next_live("event")["data"]["seq"].get<std::uint64_t>();
  const json::Value gone = next_overlay("delete_message");
  // The overlay frame reuses the number of the event that caused it and doesn't take a new one.
  EXPECT_EQ(gone["seq"], seq);
  // The overlay is given the platform's own message id, not the engine's event id.
  EXPECT_EQ(gone["data"], (json::Value{{"message_id", "m-9"}, {"platform", "twitch"}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM tts_pending"), 0);

  core::Event ban;
  core::Actor nameless = viewer("x");
  // A ban whose user has no id must still produce a delete_user frame, with a user_id that reads
  // as null.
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
  // The first state frame belongs to Twitch's count alone. The second follows YouTube's count and
  // holds both platforms.
  next_overlay("state");
  EXPECT_EQ(next_overlay("state")["data"]["viewers"], (json::Value{{"twitch", 10}, {"youtube", 4}}));
  push(count_on(core::Platform::Twitch, 2));
  next_overlay("state");
  // The peak is taken over the sum of the platforms: 10 + 4 = 14. When Twitch falls to 2 the sum
  // is 6, and the peak stays at 14.
  EXPECT_EQ(engine_->settings().read([](const SettingsState& s) { return s.peak_viewers; }), 14u);

  core::Event signed_out;
  signed_out.platform = core::Platform::Kick;
  signed_out.kind = core::EventKind::Connector{core::ConnectorStatus::SignInNeeded{}};
  std::size_t statuses = 0, notices = 0;
  // Reads live frames until `done` says so; counts the status frames and notices on the way.
  auto read_until = [&](auto done) {
    for (;;) {
      auto got = run(async::with_timeout(live_.recv(), 5s));
      // A fatal assertion here leaves just the lambda, so the test goes on to its later checks
      // after a failure.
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
  clock_->advance(11'000);  // a repeat within 10 s is the same report
  push(signed_out);
  // The second report is neither logged nor kept for replay, so a follow behind it shows when it
  // has been handled.
  push(follow("marker"));
  read_until([](const json::Value& v) { return v["type"] == "event" && v["data"]["kind"]["type"] == "follow"; });
  EXPECT_EQ(count("SELECT COUNT(*) FROM events"), 1);  // the marker alone
  EXPECT_EQ(engine_->bus().frames_since(0).frames.size(), 1u);
  // The repeat after 11 s sends a status frame again but no second notice, which gives two
  // statuses and one notice.
  EXPECT_EQ(statuses, 2u);
  EXPECT_EQ(notices, 1u);
}

// Builds a stream start or end for one platform. It has no source id, so handled() recognises it
// by kind alone.
core::Event stream_change(core::Platform p, bool online, core::EventOrigin origin = core::EventOrigin::Live) {
  core::Event e;
  e.platform = p;
  e.origin = origin;
  if (online) {
    e.kind = core::EventKind::StreamOnline{"Tonight"};
  } else {
    e.kind = core::EventKind::StreamOffline{};
  }
  return e;
}

// Twitch starts the stream, YouTube joins it, Kick (with a viewer count)
// leaves, and the last platform ends it.
TEST_F(Pipeline, TheFirstPlatformStartsTheStreamAndTheLastEndsIt) {
  handled(follow("before"));  // credits of an earlier stream
  // Collecting the frames shows that the resync is sent before the event frame of the stream
  // start.
  const auto live = live_until_handled(stream_change(core::Platform::Twitch, true));
  ASSERT_EQ(of_type(live, "resync").size(), 1u);
  EXPECT_EQ(of_type(live, "resync")[0]["data"], (json::Value{{"missed", 0}}));
  const auto ring = engine_->bus().frames_since(0).frames;
  EXPECT_EQ(std::count_if(ring.begin(), ring.end(),
                          [](const auto& f) { return f->find("\"resync\"") != std::string::npos; }),
            0);  // not kept for replays
  json::Value credits;  // the last credits sent before the chat is cleared
  json::Value clear;
  // The frames are read by hand because next_overlay would throw away the state frames on the way
  // to clear_chat. Each newer credits value replaces the last, so the one left is what the overlay
  // shows when the chat is cleared.
  while (clear.is_null()) {
    auto got = run(async::with_timeout(overlay_.recv(), 5s));
    ASSERT_TRUE(got && *got);
    const auto v = json::parse_value(*(**got)->frame);
    ASSERT_TRUE(v);
    if ((*v)["type"] == "state" && (*v)["data"].contains("credits")) credits = (*v)["data"]["credits"];
    if ((*v)["type"] == "clear_chat") clear = *v;
  }
  EXPECT_EQ(clear["data"], (json::Value{{"platform", nullptr}}));
  // The clear carries the number of the stream-start event that caused it.
  EXPECT_EQ(clear["seq"], live.back()["data"]["seq"]);
  EXPECT_EQ(credits["followers"], json::Value::array());  // the new stream's roll is empty
  EXPECT_EQ(engine_->health().started_at(), kStart);
  EXPECT_EQ(engine_->platform_changes().value(core::Platform::Twitch), 1u);

  handled(follow("during"));
  clock_->advance(1000);
  handled(stream_change(core::Platform::Youtube, true));  // joins: nothing is reset
  const StreamRun run_now = engine_->settings().read([](const SettingsState& s) { return s.stream; });
  EXPECT_TRUE(run_now.in_progress);
  EXPECT_EQ(run_now.started_at, kStart);
  // One follower, the one that came during the stream. The earlier one was wiped at the start, and
  // YouTube's joining kept the roll.
  EXPECT_EQ(run_now.credits.followers.size(), 1u);
  // Queries the database again on each call, so later checks see the record as it is then.
  auto stored = [&] {
    auto rows = store::list_stream_health_records(engine_->store(), 10);
    EXPECT_TRUE(rows);
    return rows ? *rows : std::vector<store::StreamHealthRecord>{};
  };
  ASSERT_EQ(stored().size(), 1u);
  // The record's id is made from the start time, and YouTube joining a second later changes
  // neither the id nor the number of records.
  EXPECT_EQ(stored()[0].id, "stream-" + std::to_string(kStart));
  EXPECT_EQ(stored()[0].platforms, (std::vector{core::Platform::Twitch, core::Platform::Youtube}));
  EXPECT_EQ(stored()[0].canvas, "1920x1080");

  core::Event kick_count;
  kick_count.platform = core::Platform::Kick;
  kick_count.kind = core::EventKind::ViewerCount{7};
  push(kick_count);
  push(stream_change(core::Platform::Kick, true));
  // Copied from Kick's event, so both the platform and the count have to be replaced.
  core::Event twitch_count = kick_count;
  twitch_count.platform = core::Platform::Twitch;
  twitch_count.kind = core::EventKind::ViewerCount{3};
  push(twitch_count);
  handled(stream_change(core::Platform::Kick, false));
  json::Value viewers;
  // Several older state frames may still be unread, some with Kick's 7 in them. Up to four are
  // read, stopping at the first that holds Twitch's 3 alone.
  for (int i = 0; i < 4 && viewers != json::Value{{"twitch", 3}}; ++i) viewers = next_overlay("state")["data"]["viewers"];
  EXPECT_EQ(viewers, (json::Value{{"twitch", 3}}));  // kick's entry left with kick
  // Twitch and YouTube are still live, so Kick's leaving doesn't close the record.
  EXPECT_TRUE(engine_->health().is_open());

  handled(stream_change(core::Platform::Twitch, false));
  clock_->advance(60'000);
  handled(stream_change(core::Platform::Youtube, false));
  EXPECT_FALSE(engine_->health().is_open());
  ASSERT_FALSE(stored().empty());
  EXPECT_FALSE(stored()[0].live);
  // YouTube is last to leave: 1'000 ms passed before it joined and 60'000 ms after Twitch left,
  // 61'000 in all.
  EXPECT_EQ(stored()[0].ended_at, kStart + 61'000);
}

TEST_F(Pipeline, AReplayedStreamStartChangesTheStateButOpensNoRecord) {
  handled(stream_change(core::Platform::Twitch, true, core::EventOrigin::Replay));
  EXPECT_TRUE(engine_->settings().read([](const SettingsState& s) { return s.live.at(core::Platform::Twitch); }));
  EXPECT_FALSE(engine_->health().is_open());
  // A replayed start still counts as a change on the platform, although no health record is opened
  // for it.
  EXPECT_EQ(engine_->platform_changes().value(core::Platform::Twitch), 1u);
}

core::Event reversal_of(std::string source, core::ReversalReason reason) {
  core::Event e;
  e.platform = core::Platform::Tips;
  // The reason is part of the key, so a refund and a chargeback of one tip are two events and not
  // duplicates. The key has to be built before source is moved on the next line.
  e.source_id = source + "#" + std::string(json::enum_name(reason));
  e.kind = core::EventKind::Reversal{std::move(source), reason};
  return e;
}

TEST_F(Pipeline, ARefundTakesTheTipOffTheGoalTheTotalsAndTheCredits) {
  core::Goal goal{.id = "g", .title = "Tips", .kind = core::GoalKind::Tips, .target = 10'000, .currency = "USD"};
  ASSERT_TRUE(store::upsert_goal(engine_->store(), goal));
  // The goal is placed in the live state as well as the table, because the state is where its
  // progress is read below.
  engine_->settings().update([&](SettingsState& s) { s.goals = {goal}; });
  // A stream has to be running first, since the money totals and the credits checked below belong
  // to the stream's run.
  handled(stream_change(core::Platform::Twitch, true));
  handled(tip("t-1", core::TipStatus::Captured));
  // Returns a copy of the whole state, so each call is a new snapshot and an earlier one never
  // changes.
  auto state = [&] { return engine_->settings().read([](const SettingsState& s) { return s; }); };
  ASSERT_EQ(state().goals[0].current, 500);
  ASSERT_EQ(state().stream.money_totals, (std::vector<std::pair<std::string, std::int64_t>>{{"USD", 500}}));
  ASSERT_EQ(state().stream.credits.tippers.size(), 1u);

  const auto refunded = of_type(live_until_handled(reversal_of("t-1", core::ReversalReason::Refund)), "notice");
  ASSERT_EQ(refunded.size(), 1u);
  const json::Value& notice = refunded[0]["data"];
  EXPECT_EQ(notice["message"], "A refund took a tip back");
  EXPECT_EQ(notice["key"], "tip-reversal");
  EXPECT_EQ(notice["level"], "warn");
  EXPECT_EQ(notice["detail"], "Your goals were updated.");
  EXPECT_EQ(state().goals[0].current, 0);
  // The USD entry stays in the list with 500 - 500 = 0, whereas the tipper is removed from the
  // credits altogether.
  EXPECT_EQ(state().stream.money_totals[0].second, 0);
  EXPECT_TRUE(state().stream.credits.tippers.empty());

  // The second reversal finds nothing left to take back: no goal detail.
  const auto again = of_type(live_until_handled(reversal_of("t-1", core::ReversalReason::Chargeback)), "notice");
  // A notice is sent again because the tip is known, but without the detail line, since no goal
  // moved this time.
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]["data"]["message"], "A chargeback took a tip back");
  EXPECT_FALSE(again[0]["data"].contains("detail"));
  EXPECT_EQ(state().stream.money_totals[0].second, 0);  // never below 0

  // A payment we never logged: no notice.
  EXPECT_TRUE(of_type(live_until_handled(reversal_of("unknown", core::ReversalReason::Cancelled)), "notice").empty());
}

TEST(ChannelTotalCount, OnlyLiveFollowsAndNewSubscriptionsOnPlatformsThatKeepTheMetric) {
  using store::ChannelMetric;
  auto event_on = [](core::Platform p, core::EventKind kind, core::EventOrigin origin = core::EventOrigin::Live) {
    core::Event e;
    e.platform = p;
    e.origin = origin;
    e.kind = std::move(kind);
    return e;
  };
  core::EventKind::Subscription first;
  first.months = 1;
  // Copying the first subscription and changing one field isolates what decides the result: month
  // 1 is new and counts, month 2 is a renewal and doesn't.
  core::EventKind::Subscription resub = first;
  resub.months = 2;
  core::EventKind::Subscription gifted = first;
  gifted.gifted_by = viewer("g");
  core::EventKind::GiftBatch batch;
  // A batch counts its five gifts at once, while a single gifted subscription counts nothing. A
  // gift reported in both ways is therefore added once.
  batch.count = 5;
  struct Case {
    core::Event event;
    // Empty means that the event changes no channel total.
    std::optional<std::pair<ChannelMetric, std::uint64_t>> want;
  };
  const std::vector<Case> cases = {
      {event_on(core::Platform::Twitch, core::EventKind::Follow{viewer("a")}), {{ChannelMetric::Followers, 1}}},
      {event_on(core::Platform::Twitch, core::EventKind::Follow{viewer("a")}, core::EventOrigin::Replay), {}},
      {event_on(core::Platform::Twitch, core::EventKind::Follow{viewer("a")}, core::EventOrigin::Backfill), {}},
      {event_on(core::Platform::Youtube, core::EventKind::Follow{viewer("a")}), {{ChannelMetric::Followers, 1}}},
      {event_on(core::Platform::Youtube, first), {}},  // YouTube keeps no paid total
      {event_on(core::Platform::Twitch, batch), {{ChannelMetric::PaidSubs, 5}}},
      {event_on(core::Platform::Twitch, gifted), {}},
      {event_on(core::Platform::Twitch, resub), {}},
      {event_on(core::Platform::Kick, first), {{ChannelMetric::PaidSubs, 1}}},
      {event_on(core::Platform::Facebook, core::EventKind::Follow{viewer("a")}), {}},
  };
  for (const auto& c : cases) {
    const auto got = channel_total_count(c.event);
    SCOPED_TRACE(std::string(core::event_kind_name(c.event.kind)) + " on " +
                 std::string(core::platform_name(c.event.platform)));
    // This has to hold before the comparison below reads c.want, which is empty for the events
    // that don't count.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->metric, c.want->first);
      EXPECT_EQ(got->count, c.want->second);
    }
  }
}

TEST_F(Pipeline, ALiveFollowRaisesTheSavedTotalAndTheCounters) {
  const core::ChannelTotal ten{.value = 10, .updated_at = 1};
  // Both platforms start at 10, but just Twitch is in the set of platforms with an account, which
  // decides whose counter is shown.
  engine_->channel_totals().replace({{{core::Platform::Twitch, store::ChannelMetric::Followers}, ten},
                                     {{core::Platform::Youtube, store::ChannelMetric::Followers}, ten}},
                                    {core::Platform::Twitch});
  handled(follow("f-1"));
  json::Value shown;
  while (!shown.contains("channel_totals")) shown = next_overlay("state")["data"];
  // YouTube has no saved account, so its counter shows nothing.
  ASSERT_EQ(shown["channel_totals"].size(), 1u);
  // The live follow adds one to the saved 10, and the same 11 has to be in the frame and in the
  // table.
  EXPECT_EQ(shown["channel_totals"]["twitch"]["followers"]["value"], 11);
  EXPECT_EQ(shown["channel_totals"]["twitch"]["followers"]["status"], "ok");
  EXPECT_EQ(count("SELECT value FROM channel_totals WHERE platform = 'twitch' AND metric = 'followers'"), 11);

  // A replayed follow may already be part of the platform's figure, so it must leave the total at
  // 11.
  handled(follow("f-2", core::EventOrigin::Replay));
  EXPECT_EQ(engine_->channel_totals().totals().at({core::Platform::Twitch, store::ChannelMetric::Followers}).value, 11u);
}

TEST_F(Pipeline, AFailedTotalSaveStaysUnsavedAndWakesTheTasksOnce) {
  base::testing::LogCapture log;
  engine_->channel_totals().replace(
      {{{core::Platform::Twitch, store::ChannelMetric::Followers}, core::ChannelTotal{.value = 1}}}, {});
  ASSERT_TRUE(engine_->store().with_write_transaction(
      [](store::Connection& c) { return c.execute_batch("DROP TABLE channel_totals"); }));
  // Taken after the setup and before the follows, so the difference below comes from the two
  // failed saves.
  const std::uint64_t changes = engine_->state_changes().count();
  handled(follow("f-1"));
  handled(follow("f-2"));
  EXPECT_EQ(log.count("couldn't save a channel total; trying again"), 2u);
  // Both saves fail and are logged, but the key enters the unsaved set once. The second failure
  // finds it there already and doesn't wake the tasks again.
  EXPECT_EQ(engine_->state_changes().count(), changes + 1);
  const auto unsaved = engine_->channel_totals().read_state([](const ChannelTotalsState& s) { return s.unsaved; });
  EXPECT_EQ(unsaved, (std::set<ChannelTotalKey>{{core::Platform::Twitch, store::ChannelMetric::Followers}}));
  // The total began at 1 and two follows were added, so memory holds 3 although neither save
  // worked.
  EXPECT_EQ(engine_->channel_totals().totals().begin()->second.value, 3u);  // memory keeps the count

  // Forgetting the account lets its unsaved key go with its total.
  engine_->channel_totals().replace({}, {});
  EXPECT_TRUE(engine_->channel_totals().read_state([](const ChannelTotalsState& s) { return s.unsaved.empty(); }));
}

core::Event chat_from(core::Actor who, std::string source) {
  core::Event e;
  // The platform is read from the actor before the actor is moved into the message two lines
  // below.
  e.platform = who.platform;
  e.source_id = std::move(source);
  e.kind = core::EventKind::ChatMessage{std::move(who), core::Content{"hi", {}}};
  return e;
}

// Moves the manual clock in steps, giving the engine's tasks time to run.
void step_clock(testing::ManualClock& clock, int steps, std::int64_t ms) {
  // The short real sleep after each step lets tasks woken by the clock run and set their next
  // timer. One large jump would give them no chance to do so in between. Ten steps of 30'000 ms
  // cover five minutes on the clock in about 200 ms of real time.
  for (int i = 0; i < steps; ++i) {
    clock.advance(ms);
    std::this_thread::sleep_for(20ms);
  }
}

TEST_F(Pipeline, ChattersGetFiveMinutesPerPeriodOncePerPlatform) {
  // The same user id on another platform is another chatter, so it has to earn its own minutes.
  core::Actor on_youtube = viewer("u1");
  on_youtube.platform = core::Platform::Youtube;
  handled(chat_from(viewer("u1"), "m1"));
  handled(chat_from(viewer("u1"), "m2"));
  handled(chat_from(on_youtube, "m3"));
  core::Event replayed = chat_from(viewer("u2"), "m4");
  replayed.origin = core::EventOrigin::Replay;
  handled(replayed);
  step_clock(*clock_, 10, 30'000);
  auto minutes = [&](std::string_view platform, std::string_view user) {
    // A user without a row reads as 0, so "no minutes yet" and "never counted" can be compared
    // like any other number.
    return count(fmt::format("SELECT COALESCE((SELECT minutes FROM watch_time WHERE platform = '{}' AND user_id = '{}'), 0)",
                             platform, user));
  };
  // The write happens on the engine's own threads, so it is polled for up to about a second of
  // real time.
  for (int i = 0; i < 100 && minutes("youtube", "u1") == 0; ++i) std::this_thread::sleep_for(10ms);
  // Two messages in one period still give 5 minutes, not 10.
  EXPECT_EQ(minutes("twitch", "u1"), 5);
  EXPECT_EQ(minutes("youtube", "u1"), 5);
  EXPECT_EQ(minutes("twitch", "u2"), 0);  // only live chat is watching
  step_clock(*clock_, 10, 30'000);  // a quiet period adds nothing
  EXPECT_EQ(minutes("twitch", "u1"), 5);
}

TEST_F(Pipeline, ChattersOfALiveIntervalArePaidOnceAtItsEnd) {
  engine_->settings().update([](SettingsState& s) {
    s.loyalty.enabled = true;
    s.loyalty.per_interval = 7;
    s.loyalty.interval_min = 1;
    // Twitch is marked live directly in the state, without a stream-start event. Kick isn't
    // marked, so its chatter must earn nothing.
    s.live[core::Platform::Twitch] = true;
  });
  handled(chat_from(viewer("p1"), "m1"));
  handled(chat_from(viewer("p1"), "m2"));
  core::Actor offline = viewer("p2");
  offline.platform = core::Platform::Kick;  // kick isn't live
  handled(chat_from(offline, "m3"));
  auto points = [&](std::string_view user) {
    // Balances are kept per viewer, not per platform user, so the user id is first looked up among
    // the viewer's identities. A user without a balance reads as 0.
    return count(fmt::format("SELECT COALESCE((SELECT b.points FROM loyalty_balances b JOIN viewer_identities i "
                             "ON i.viewer_id = b.viewer_id WHERE i.user_id = '{}'), 0)",
                             user));
  };
  const std::int64_t before = points("p1");  // whatever chatting itself paid
  // Five steps make two and a half minutes, enough for the starting check and the one-minute
  // interval after it.
  step_clock(*clock_, 5, 30'000);  // the first check starts the interval, one minute later it pays
  for (int i = 0; i < 100 && points("p1") == before; ++i) std::this_thread::sleep_for(10ms);
  // Two messages in the interval still earn the 7 points once.
  EXPECT_EQ(points("p1"), before + 7);
  EXPECT_EQ(points("p2"), 0);
  step_clock(*clock_, 5, 30'000);  // nobody chatted in the next interval
  EXPECT_EQ(points("p1"), before + 7);
}

TEST_F(Pipeline, TheTrayTogglePausesARunningQueueAndResumesAPausedOne) {
  auto paused = [&] { return run(alert_queue_view(*engine_)).paused; };
  // block_on is called directly because run() expects a result that tests as true, while here an
  // empty one means success.
  ASSERT_FALSE(async::block_on(runtime_->executor(), toggle_alert_pause(engine_)));  // no fault
  EXPECT_TRUE(paused());
  ASSERT_FALSE(async::block_on(runtime_->executor(), toggle_alert_pause(engine_)));  // no fault
  EXPECT_FALSE(paused());
  (void)run(pause_alert_queue(*engine_));  // paused elsewhere, as the API does
  // The queue was paused by another route, and the toggle still resumes it. It must go by the
  // queue's actual state and not by what it did last.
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
  // Read from the default tuning, so the test follows that setting if it changes.
  const std::int64_t grace = core::QueueTuning{}.ack_grace_ms;
  const std::string first_id = first["data"]["alert_id"];

  clock_->advance(1'000);
  (void)run(alert_shown_on_overlay(*engine_, first_id));
  // The dispatcher has to be asleep on its new deadline before the clock moves again; otherwise
  // the advance could come before its timer is set.
  ASSERT_TRUE(clock_->wait_for_sleepers(1));
  // The acknowledgement came 1'000 ms after the start, so the deadline moved from duration + grace
  // to 1'000 + duration + grace. This stops one millisecond short of it, and the alert must still
  // be playing.
  clock_->advance(duration + grace - 1);  // the old deadline has passed, the new one not yet
  ASSERT_TRUE(run(alert_queue_view(*engine_)).playing);

  clock_->advance(1);
  const json::Value hide = next_overlay("alert_hide");
  EXPECT_EQ(hide["data"]["alert_id"], first_id);
  EXPECT_GT(hide["seq"].get<std::uint64_t>(), first["seq"].get<std::uint64_t>());

  ASSERT_TRUE(clock_->wait_for_sleepers(1));
  // The gap is 600 ms: at 599 nothing plays yet, and one millisecond later the second alert
  // starts.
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
  // Without an acknowledgement the first deadline stands: the alert's duration plus the grace
  // time, counted from its start.
  clock_->advance(duration + core::QueueTuning{}.ack_grace_ms);
  EXPECT_EQ(next_overlay("alert_hide")["data"]["alert_id"], shown["data"]["alert_id"]);
}

TEST_F(Pipeline, AlertsThatWaitedPastTheirTimeFoldOnResume) {
  (void)run(pause_alert_queue(*engine_));
  push(follow("a"));
  push(follow("b"));
  // Waiting for c means a, b and c are all queued before the clock moves, so each has waited too
  // long by the time of the resume.
  handled(follow("c"));
  // One millisecond past the limit makes the first three stale. The two follows pushed after this
  // have waited no time at all.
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
  // Of the five, three were folded and one is now playing, which leaves one waiting.
  EXPECT_EQ(run(alert_queue_view(*engine_)).waiting.size(), 1u);
}

TEST_F(Pipeline, TheQueueComesBackAfterARestartWithItsSpeechKept) {
  (void)run(pause_alert_queue(*engine_));
  push(follow("a"));
  // Waiting for b makes sure both alerts are in the queue before its front is read and changed.
  handled(follow("b"));
  // A waiting alert's speech clip, as the speech task attaches it.
  const std::string alert_id = run(alert_queue_view(*engine_)).waiting.front().alert.alert_id;
  (void)run(change_alert_queue(*engine_, [](core::AlertQueue& q, std::int64_t) {
    q.waiting.front().alert.tts_audio = "clip-1";
    return core::QueueEffects{};
  }));

  restart();
  const core::AlertQueueView view = run(alert_queue_view(*engine_));
  EXPECT_TRUE(view.paused);
  ASSERT_EQ(view.waiting.size(), 2u);
  EXPECT_EQ(view.waiting.front().alert.alert_id, alert_id);
  // The clip was named just in the waiting alert, so finding it here shows that the reference was
  // saved with the queue and that the clip still counts as needed.
  const auto keep = run(speech_keep_list(engine_));
  EXPECT_NE(std::find(keep.begin(), keep.end(), "clip-1"), keep.end());
}

}  // namespace
}  // namespace corvalith::engine
