// The stream's life through the pipeline: platforms starting and ending it, tip
// reversals, channel totals and watch time.
#include "engine/pipeline/pipeline_fixture.hpp"

#include <gtest/gtest.h>

#include "engine/pipeline/stream_events.hpp"

namespace corvalith::engine {
namespace {

using namespace pipeline_testing;

// Builds a start or end event. The origin defaults to live, which the handlers need before they
// open or close a health record. No receive time is set; the tests expect times that follow the
// fixture's manual clock.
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
  // This follow and the peak of 99 below are leftovers planted on purpose: the start of the stream
  // has to wipe both.
  handled(follow("before"));  // credits and counts of an earlier stream
  engine_->settings().update([](SettingsState& s) { s.peak_viewers = 99; });
  const auto live = live_until_handled(stream_change(core::Platform::Twitch, true));
  ASSERT_EQ(of_type(live, "resync").size(), 1u);
  EXPECT_EQ(of_type(live, "resync")[0]["data"], (json::Value{{"missed", 0}}));
  // The resync frame reached live listeners, as just checked, so its absence from the ring shows
  // that it was published without being stored.
  const auto ring = engine_->bus().frames_since(0).frames;
  EXPECT_EQ(std::count_if(ring.begin(), ring.end(),
                          [](const auto& f) { return f->find("\"resync\"") != std::string::npos; }),
            0);  // not kept for replays
  // Reads the overlay in order up to clear_chat and keeps the latest credits seen on the way. This
  // also proves the order: the emptied credits have to arrive before the chat is cleared. The
  // timeout turns a missing frame into a failure instead of a hang.
  json::Value credits;  // the last credits sent before the chat is cleared
  json::Value clear;
  while (clear.is_null()) {
    auto got = run(async::with_timeout(overlay_.recv(), 5s));
    ASSERT_TRUE(got && *got);
    const auto v = json::parse_value(*(**got)->frame);
    ASSERT_TRUE(v);
    if ((*v)["type"] == "state" && (*v)["data"].contains("credits")) credits = (*v)["data"]["credits"];
    if ((*v)["type"] == "clear_chat") clear = *v;
  }
  EXPECT_EQ(clear["data"], (json::Value{{"platform", nullptr}}));
  // The clear frame carries the number of the event that caused it, not a new one of its own.
  EXPECT_EQ(clear["seq"], live.back()["data"]["seq"]);
  EXPECT_EQ(credits["followers"], json::Value::array());  // the new stream's roll is empty
  EXPECT_EQ(engine_->health().started_at(), kStart);
  EXPECT_EQ(engine_->platform_changes().value(core::Platform::Twitch), 1u);

  handled(follow("during"));
  // Moves time on before YouTube joins, so a stream that wrongly restarted would show kStart +
  // 1000 as its start.
  clock_->advance(1000);
  handled(stream_change(core::Platform::Youtube, true));  // joins: nothing is reset
  const StreamRun run_now = engine_->settings().read([](const SettingsState& s) { return s.stream; });
  EXPECT_TRUE(run_now.in_progress);
  EXPECT_EQ(run_now.started_at, kStart);
  // Only the follower from during the stream is left: the earlier one went with the reset, and the
  // join removed nothing.
  EXPECT_EQ(run_now.credits.followers.size(), 1u);
  EXPECT_EQ(run_now.follows, 1u) << "the session counts from its start";
  EXPECT_EQ(engine_->settings().read([](const SettingsState& s) { return s.peak_viewers; }), 0u);
  // Reads the table afresh at each call, so the checks see what was saved and not just what memory
  // holds. A failed read is reported and gives an empty list.
  auto stored = [&] {
    auto rows = store::list_stream_health_records(engine_->store(), 10);
    EXPECT_TRUE(rows);
    return rows ? *rows : std::vector<store::StreamHealthRecord>{};
  };
  // Still one row after two platforms went live: the join extended the saved record instead of
  // adding another.
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].id, "stream-" + std::to_string(kStart));
  EXPECT_EQ(stored()[0].platforms, (std::vector{core::Platform::Twitch, core::Platform::Youtube}));
  EXPECT_EQ(stored()[0].canvas, "1920x1080");

  // The next events are pushed without waiting for each one; only Kick's end is waited for. Kick
  // comes in with 7 viewers and Twitch with 3, so after Kick leaves the map should hold just
  // Twitch's 3.
  core::Event kick_count;
  kick_count.platform = core::Platform::Kick;
  kick_count.kind = core::EventKind::ViewerCount{7};
  push(kick_count);
  push(stream_change(core::Platform::Kick, true));
  core::Event twitch_count = kick_count;
  twitch_count.platform = core::Platform::Twitch;
  twitch_count.kind = core::EventKind::ViewerCount{3};
  push(twitch_count);
  handled(stream_change(core::Platform::Kick, false));
  json::Value viewers;
  // Other state frames may come first, so up to four are read until the expected map turns up. If
  // none matches, the check below fails and shows the last one read.
  for (int i = 0; i < 4 && viewers != json::Value{{"twitch", 3}}; ++i) viewers = next_overlay("state")["data"]["viewers"];
  EXPECT_EQ(viewers, (json::Value{{"twitch", 3}}));  // kick's entry left with kick
  EXPECT_TRUE(engine_->health().is_open());

  // Twitch started the stream, but its leaving doesn't end it while YouTube is live. The end falls
  // on YouTube's event: 1'000 ms before the join plus 60'000 ms here make kStart + 61'000.
  handled(stream_change(core::Platform::Twitch, false));
  clock_->advance(60'000);
  handled(stream_change(core::Platform::Youtube, false));
  EXPECT_FALSE(engine_->health().is_open());
  ASSERT_FALSE(stored().empty());
  EXPECT_FALSE(stored()[0].live);
  EXPECT_EQ(stored()[0].ended_at, kStart + 61'000);
}

// Calls the builder directly, without an engine or a Studio, so each row tests only how a snapshot
// is read.
TEST(StreamRecordOpening, TheStudiosFiguresWhereItGivesThemTheProgramsOtherwise) {
  struct Case {
    const char* health;  // none: no Studio answered
    const char* canvas;
    std::uint32_t fps;
    std::optional<std::string> encoder;
    std::uint32_t rate;
  };
  // The third row gives every key a value of the wrong type or sign, and each falls back by
  // itself. In the fourth, 29.97 is not rounded to 30 but replaced by 60. The last is valid JSON
  // that isn't an object and counts as no snapshot.
  const Case cases[] = {
      {nullptr, "1920x1080", 60, std::nullopt, 48000},
      {R"({"canvas":"1280x720","fps":30,"video_encoder":"obs_x264","sample_rate":44100})", "1280x720", 30,
       "obs_x264", 44100},
      {R"({"canvas":1280,"fps":"30","video_encoder":null,"sample_rate":-1})", "1920x1080", 60, std::nullopt, 48000},
      {R"({"fps":29.97})", "1920x1080", 60, std::nullopt, 48000},
      {"[]", "1920x1080", 60, std::nullopt, 48000},
  };
  for (const auto& c : cases) {
    // Declared outside the if so that the pointer passed below stays valid during the call; it is
    // null when the row has no snapshot.
    std::optional<json::Value> health;
    if (c.health != nullptr) health = *json::parse_value(c.health);
    const auto r = stream_record_opening(kStart, health ? &*health : nullptr);
    const auto what = c.health != nullptr ? c.health : "no Studio";
    EXPECT_EQ(r.id, "stream-" + std::to_string(kStart)) << what;
    EXPECT_TRUE(r.live) << what;
    EXPECT_EQ(r.canvas, c.canvas) << what;
    EXPECT_EQ(r.fps_target, c.fps) << what;
    EXPECT_EQ(r.encoder_id, c.encoder) << what;
    EXPECT_EQ(r.sample_rate_hz, c.rate) << what;
  }
}

// The live map and the platform's change count move just as for a live event; the origin only
// holds back the health record.
TEST_F(Pipeline, AReplayedStreamStartChangesTheStateButOpensNoRecord) {
  handled(stream_change(core::Platform::Twitch, true, core::EventOrigin::Replay));
  EXPECT_TRUE(engine_->settings().read([](const SettingsState& s) { return s.live.at(core::Platform::Twitch); }));
  EXPECT_FALSE(engine_->health().is_open());
  EXPECT_EQ(engine_->platform_changes().value(core::Platform::Twitch), 1u);
}

// The reason becomes part of the source id, so a refund and a chargeback of one tip are two
// distinct events that both name the same tip.
core::Event reversal_of(std::string source, core::ReversalReason reason) {
  core::Event e;
  e.platform = core::Platform::Tips;
  // Has to come before the next line, which moves the source string away.
  e.source_id = source + "#" + std::string(json::enum_name(reason));
  e.kind = core::EventKind::Reversal{std::move(source), reason};
  return e;
}

TEST_F(Pipeline, ARefundTakesTheTipOffTheGoalTheTotalsAndTheCredits) {
  core::Goal goal{.id = "g", .title = "Tips", .kind = core::GoalKind::Tips, .target = 10'000, .currency = "USD"};
  ASSERT_TRUE(store::upsert_goal(engine_->store(), goal));
  // The goal is put into memory as well as the store, since the checks below read its progress
  // from the settings state.
  engine_->settings().update([&](SettingsState& s) { s.goals = {goal}; });
  // The stream must start before the tip arrives: starting it replaces the run that holds the
  // money totals and the credits, and would wipe the tip.
  handled(stream_change(core::Platform::Twitch, true));
  handled(tip("t-1", core::TipStatus::Captured));
  // Copies the whole state at each call, so every check sees the values of that moment.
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
  // The USD entry stays in the totals with 0, while the tipper is removed from the credits
  // altogether.
  EXPECT_EQ(state().stream.money_totals[0].second, 0);
  EXPECT_TRUE(state().stream.credits.tippers.empty());

  // The second reversal finds nothing left to take back: no goal detail.
  const auto again = of_type(live_until_handled(reversal_of("t-1", core::ReversalReason::Chargeback)), "notice");
  // A logged tip still gets its notice the second time, only without the detail line about goals.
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
  // One month marks a new subscription, and two months a renewal that adds nobody. Gifts are
  // counted through their batch, five at once in the table, so a single gifted subscription counts
  // nothing; otherwise the same gift would be added twice.
  core::EventKind::Subscription first;
  first.months = 1;
  core::EventKind::Subscription resub = first;
  resub.months = 2;
  core::EventKind::Subscription gifted = first;
  gifted.gifted_by = viewer("g");
  core::EventKind::GiftBatch batch;
  batch.count = 5;
  struct Case {
    core::Event event;
    // Left empty where the event must not change any total.
    std::optional<std::pair<ChannelMetric, std::uint64_t>> want;
  };
  // Each rule has a row that counts and one that doesn't: the same Twitch follow counts live but
  // not as replay or backfill, and a first subscription counts on Kick but not on YouTube.
  // Facebook counts no follows.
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
    // Stops the test on a mismatch, so inside the branch below both the result and the expected
    // pair are known to exist.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->metric, c.want->first);
      EXPECT_EQ(got->count, c.want->second);
    }
  }
}

TEST_F(Pipeline, ALiveFollowRaisesTheSavedTotalAndTheCounters) {
  const core::ChannelTotal ten{.value = 10, .updated_at = 1};
  // Both platforms start with a total of 10, but only Twitch is in the set of accounts given as
  // the second argument.
  engine_->channel_totals().replace({{{core::Platform::Twitch, store::ChannelMetric::Followers}, ten},
                                     {{core::Platform::Youtube, store::ChannelMetric::Followers}, ten}},
                                    {core::Platform::Twitch});
  handled(follow("f-1"));
  json::Value shown;
  while (!shown.contains("channel_totals")) shown = next_overlay("state")["data"];
  // YouTube has no saved account, so its counter shows nothing.
  ASSERT_EQ(shown["channel_totals"].size(), 1u);
  EXPECT_EQ(shown["channel_totals"]["twitch"]["followers"]["value"], 11);
  EXPECT_EQ(shown["channel_totals"]["twitch"]["followers"]["status"], "ok");
  // The row in the database has to agree with the overlay: 10 and one live follow make 11 in both.
  EXPECT_EQ(count("SELECT value FROM channel_totals WHERE platform = 'twitch' AND metric = 'followers'"), 11);

  // A replayed follow was counted when it first happened, so the total stays at 11.
  handled(follow("f-2", core::EventOrigin::Replay));
  EXPECT_EQ(engine_->channel_totals().totals().at({core::Platform::Twitch, store::ChannelMetric::Followers}).value, 11u);
}

TEST_F(Pipeline, AFailedTotalSaveStaysUnsavedAndWakesTheTasksOnce) {
  base::testing::LogCapture log;
  engine_->channel_totals().replace(
      {{{core::Platform::Twitch, store::ChannelMetric::Followers}, core::ChannelTotal{.value = 1}}}, {});
  // Without its table every save of a total fails, while the counting in memory goes on.
  ASSERT_TRUE(engine_->store().with_write_transaction(
      [](store::Connection& c) { return c.execute_batch("DROP TABLE channel_totals"); }));
  // Taken before the follows, so that the checks measure only what they add.
  const std::uint64_t changes = engine_->state_changes().count();
  handled(follow("f-1"));
  handled(follow("f-2"));
  EXPECT_EQ(log.count("couldn't save a channel total; trying again"), 2u);
  // Two saves failed and both were logged, yet only one change was signalled: by the second
  // failure the key was already marked unsaved, so the tasks had nothing new to learn.
  EXPECT_EQ(engine_->state_changes().count(), changes + 1);
  const auto unsaved = engine_->channel_totals().read_state([](const ChannelTotalsState& s) { return s.unsaved; });
  EXPECT_EQ(unsaved, (std::set<ChannelTotalKey>{{core::Platform::Twitch, store::ChannelMetric::Followers}}));
  // Starts at 1 and gains one for each follow, although neither save went through.
  EXPECT_EQ(engine_->channel_totals().totals().begin()->second.value, 3u);  // memory keeps the count

  // Forgetting the account lets its unsaved key go with its total.
  engine_->channel_totals().replace({}, {});
  EXPECT_TRUE(engine_->channel_totals().read_state([](const ChannelTotalsState& s) { return s.unsaved.empty(); }));
}

core::Event chat_from(core::Actor who, std::string source) {
  core::Event e;
  // The platform is copied from the actor before the actor is moved into the message below.
  e.platform = who.platform;
  e.source_id = std::move(source);
  e.kind = core::EventKind::ChatMessage{std::move(who), core::Content{"hi", {}}};
  return e;
}

// Moves the manual clock in steps, giving the engine's tasks time to run.
void step_clock(testing::ManualClock& clock, int steps, std::int64_t ms) {
  // One big jump would leave the tasks no chance to run between timers, so each step is followed
  // by a short real sleep.
  for (int i = 0; i < steps; ++i) {
    clock.advance(ms);
    std::this_thread::sleep_for(20ms);
  }
}

// The same user id chats on two platforms, which must count as two viewers, and sends two messages
// on Twitch, which must count as one.
TEST_F(Pipeline, ChattersGetFiveMinutesPerPeriodOncePerPlatform) {
  core::Actor on_youtube = viewer("u1");
  on_youtube.platform = core::Platform::Youtube;
  handled(chat_from(viewer("u1"), "m1"));
  handled(chat_from(viewer("u1"), "m2"));
  handled(chat_from(on_youtube, "m3"));
  core::Event replayed = chat_from(viewer("u2"), "m4");
  replayed.origin = core::EventOrigin::Replay;
  handled(replayed);
  // Ten steps of 30 seconds make 300 seconds, one full five-minute period.
  step_clock(*clock_, 10, 30'000);
  // A viewer without a row reads as 0, so a missing entry can be compared like any other.
  auto minutes = [&](std::string_view platform, std::string_view user) {
    return count(fmt::format("SELECT COALESCE((SELECT minutes FROM watch_time WHERE platform = '{}' AND user_id = '{}'), 0)",
                             platform, user));
  };
  // The minutes are written by the engine's own tasks, so this waits in real time, for about a
  // second at most, and stops as soon as they show.
  for (int i = 0; i < 100 && minutes("youtube", "u1") == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(minutes("twitch", "u1"), 5);
  EXPECT_EQ(minutes("youtube", "u1"), 5);
  EXPECT_EQ(minutes("twitch", "u2"), 0);  // only live chat is watching
  step_clock(*clock_, 10, 30'000);  // a quiet period adds nothing
  EXPECT_EQ(minutes("twitch", "u1"), 5);
}

TEST_F(Pipeline, ChattersOfALiveIntervalArePaidOnceAtItsEnd) {
  // An interval of one minute pays 7 points. Twitch is marked live directly in the state, so no
  // stream start runs and nothing else is reset.
  engine_->settings().update([](SettingsState& s) {
    s.loyalty.enabled = true;
    s.loyalty.per_interval = 7;
    s.loyalty.interval_min = 1;
    s.live[core::Platform::Twitch] = true;
  });
  handled(chat_from(viewer("p1"), "m1"));
  handled(chat_from(viewer("p1"), "m2"));
  core::Actor offline = viewer("p2");
  offline.platform = core::Platform::Kick;  // kick isn't live
  handled(chat_from(offline, "m3"));
  // Balances are kept by viewer id, so the platform's user id is first looked up among the
  // identities. No balance reads as 0.
  auto points = [&](std::string_view user) {
    return count(fmt::format("SELECT COALESCE((SELECT b.points FROM loyalty_balances b JOIN viewer_identities i "
                             "ON i.viewer_id = b.viewer_id WHERE i.user_id = '{}'), 0)",
                             user));
  };
  const std::int64_t before = points("p1");  // whatever chatting itself paid
  step_clock(*clock_, 5, 30'000);  // the first check starts the interval, one minute later it pays
  for (int i = 0; i < 100 && points("p1") == before; ++i) std::this_thread::sleep_for(10ms);
  // Two messages in one interval earn 7, not 14: having chatted counts, not how often.
  EXPECT_EQ(points("p1"), before + 7);
  EXPECT_EQ(points("p2"), 0);
  // Another 150 seconds pass without a message, so the earlier chatter must not be carried over
  // and paid again.
  step_clock(*clock_, 5, 30'000);  // nobody chatted in the next interval
  EXPECT_EQ(points("p1"), before + 7);
}


}  // namespace
}  // namespace corvalith::engine
