/*
 * Checks the choice of broadcast and stream key, the reading of date-times and the wording of
 * errors. The choosing functions take their lists and the current time as arguments, so small JSON
 * lists and a fixed clock drive them, and results are compared by id. Only the current-broadcast
 * test goes through coroutines: a fake channel answers the requests of a real `Api`, and the
 * recorded targets show what was asked and in which order.
 */
#include "youtube/api/broadcast_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "youtube/testing/fake_live_channel.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::FakeLiveChannel;
using testing::rfc3339;

// A fixed moment puts the edges of the time windows on exact milliseconds, which a running clock
// couldn't do.
constexpr std::int64_t kNow = 1'767'225'600'000;  // 2026-01-01T00:00:00Z
constexpr std::int64_t kMinute = 60'000;

// Gives the {"items": [...]} shape that the list functions read; no items gives an empty array,
// not a missing member.
json::Value listed(std::vector<json::Value> items) {
  json::Value list = json::Value::object();
  list["items"] = json::Value(std::move(items));
  return list;
}

// An upcoming broadcast scheduled `at` ms from now (none: no time).
json::Value upcoming(const std::string& id, std::optional<std::int64_t> at, bool is_default = false) {
  // The default flag is written even when false. Without `at` the start time is left out
  // altogether, a different input from a time that can't be read.
  json::Value b = {{"id", id}, {"snippet", {{"isDefaultBroadcast", is_default}}}};
  if (at) b["snippet"]["scheduledStartTime"] = rfc3339(kNow + *at);
  return b;
}

// "none" means nothing was picked and "?" a pick without a text id, so a failing case shows which
// of the two happened.
std::string picked(const std::optional<json::Value>& b) {
  return b ? connector::text_at(*b, "/id").value_or("?") : std::string("none");
}

// The active list is empty in these cases, so the upcoming rules alone decide. Kind goes before
// distance: a user's broadcast 60 minutes ahead beats the default one 10 minutes ago. Within a
// kind the distance counts without its sign, so 20 minutes behind beats 30 minutes ahead.
TEST(YoutubeBroadcastChoice, TheUpcomingBroadcastNearestToNowWinsUserScheduledFirst) {
  struct Case {
    std::string what;
    std::vector<json::Value> items;
    std::string want;
  };
  // The window is 120 minutes ahead and, for a user's broadcast, 720 behind: 121 ahead is out for
  // both kinds, and 13 hours, or 780 minutes, behind is out for a user's one.
  const std::vector<Case> cases = {
      {"the default broadcast has no lower bound", {upcoming("d", -180 * kMinute, true)}, "d"},
      {"a user broadcast counts for twelve hours", {upcoming("u", -13 * 60 * kMinute)}, "none"},
      {"nothing more than two hours ahead", {upcoming("d", 121 * kMinute, true), upcoming("u", 121 * kMinute)}, "none"},
      {"nearest to now", {upcoming("ahead", 30 * kMinute), upcoming("behind", -20 * kMinute)}, "behind"},
      {"equal distances keep the first", {upcoming("a", 20 * kMinute), upcoming("b", -20 * kMinute)}, "a"},
      {"user scheduled before default", {upcoming("d", -10 * kMinute, true), upcoming("u", 60 * kMinute)}, "u"},
      {"no time before the default", {upcoming("d", -10 * kMinute, true), upcoming("t", std::nullopt)}, "t"},
      {"no time after any user time", {upcoming("t", std::nullopt), upcoming("u", 100 * kMinute)}, "u"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picked(pick_broadcasts(listed({}), listed(c.items), {}, kNow).main_pick), c.want) << c.what;
  }
  // A space in place of the "T" makes the time unreadable. Such a broadcast ranks like one without
  // a time, so it still goes before the default one of a minute ago.
  json::Value unreadable = upcoming("x", std::nullopt);
  unreadable["snippet"]["scheduledStartTime"] = "2026-01-01 00:00:00Z";
  EXPECT_EQ(picked(pick_broadcasts(listed({}), listed({upcoming("d", -kMinute, true), unreadable}), {}, kNow).main_pick),
            "x");
}

// The excluded set splits the candidates into two separate picks, and in each of them an active
// broadcast goes before an upcoming one.
TEST(YoutubeBroadcastChoice, BroadcastsOnExcludedStreamsArePickedApart) {
  const auto on = [](std::string id, const std::string& stream) {
    json::Value b = {{"id", std::move(id)}, {"contentDetails", {{"boundStreamId", stream}}}};
    return b;
  };
  // The vertical broadcast stands first in both lists, so taking the first item without looking at
  // its stream would give the wrong main pick.
  const json::Value active = listed({on("live-vertical", "sv"), on("live-main", "s1")});
  const json::Value coming = listed({on("soon-vertical", "sv"), on("soon-main", "s2")});
  auto picks = pick_broadcasts(active, coming, {"sv"}, kNow);
  EXPECT_EQ(picked(picks.main_pick), "live-main");
  EXPECT_EQ(picked(picks.on_excluded), "live-vertical");

  // The only live broadcast is on the excluded stream "sv", so the main pick falls through to the
  // upcoming list, while the excluded pick stays with the live one instead of "soon-vertical".
  picks = pick_broadcasts(listed({on("live-vertical", "sv")}), coming, {"sv"}, kNow);
  EXPECT_EQ(picked(picks.main_pick), "soon-main");
  EXPECT_EQ(picked(picks.on_excluded), "live-vertical");

  // With an empty set the first active broadcast becomes the main pick and nothing is left for the
  // other one.
  picks = pick_broadcasts(active, coming, {}, kNow);  // nothing excluded
  EXPECT_EQ(picked(picks.main_pick), "live-vertical");
  EXPECT_EQ(picked(picks.on_excluded), "none");
}

// Both lists count together: the latest start wins, if it lies no more than 15 minutes before the
// given time.
TEST(YoutubeBroadcastChoice, TheCurrentBroadcastStartedLastWithinFifteenMinutesOfSince) {
  const auto started = [](std::string id, std::int64_t at) {
    return json::Value{{"id", std::move(id)}, {"snippet", {{"actualStartTime", rfc3339(at)}}}};
  };
  // The bound is inclusive: a start 16 minutes before is too old, one exactly 15 minutes before
  // still counts.
  EXPECT_FALSE(latest_started(listed({started("old", kNow - 16 * kMinute)}), listed({}), kNow));
  EXPECT_EQ(latest_started(listed({started("edge", kNow - 15 * kMinute)}), listed({}), kNow),
            (connector::LiveBroadcast{"edge", kNow - 15 * kMinute}));

  // This one has the latest start of all, five minutes after now, so it would win if a number were
  // taken for an id.
  json::Value no_id = started("", kNow + 5 * kMinute);
  no_id["id"] = 7;
  json::Value unreadable = started("bad", kNow);
  unreadable["snippet"]["actualStartTime"] = "soon";
  // "live" and "same" both start a minute after now, later than "done"; the tie goes to the one
  // listed first.
  const auto found = latest_started(listed({started("done", kNow), no_id, unreadable}),
                                    listed({started("live", kNow + kMinute), started("same", kNow + kMinute)}), kNow);
  EXPECT_EQ(found, (connector::LiveBroadcast{"live", kNow + kMinute}));
  // Equal starts keep the completed one, listed first.
  EXPECT_EQ(latest_started(listed({started("done", kNow)}), listed({started("live", kNow)}), kNow)->id, "done");
}

// The accepted forms are narrow: the zone is required and an offset needs its colon. A small "z"
// is read, a small "t" isn't.
TEST(YoutubeBroadcastChoice, DateTimesReadWithFractionAndZone) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> want;
  };
  constexpr std::int64_t kMay1 = 1'714'557'600'000;  // 2024-05-01T10:00:00Z
  // An offset is taken off to get UTC: 10:00 at +02:00 is 08:00 UTC, 7,200,000 ms less, and 10:00
  // at -05:30 is 15:30 UTC, 19,800,000 ms more. Digits past the milliseconds are cut, so .123456
  // adds 123.
  const Case cases[] = {
      {"2024-05-01T10:00:00Z", kMay1},
      {"2024-05-01T10:00:00.5Z", kMay1 + 500},
      {"2024-05-01T10:00:00.123456z", kMay1 + 123},
      {"2024-05-01T10:00:00+02:00", kMay1 - 7'200'000},
      {"2024-05-01T10:00:00-05:30", kMay1 + 19'800'000},
      {"1970-01-01T00:00:00Z", 0},
      {"2024-05-01T10:00:00", std::nullopt},
      {"2024-05-01 10:00:00Z", std::nullopt},
      {"2024-05-01t10:00:00Z", std::nullopt},
      {"2024-13-01T10:00:00Z", std::nullopt},
      {"2024-05-01T24:00:00Z", std::nullopt},
      {"2024-05-01T10:00:00+0200", std::nullopt},
      {"2024-05-01T10:00:00ZZ", std::nullopt},
      {"2024-05-0xT10:00:00Z", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_rfc3339_ms(c.text), c.want) << c.text;
}

// Exclusion and looking vertical differ here: an excluded stream is never taken, while one that
// only looks vertical ranks last and can still be picked.
TEST(YoutubeBroadcastChoice, TheStreamPickPrefersTheBoundThenAFreeDefaultKey) {
  json::Value fixed = FakeLiveChannel::stream("fixed", "Main", "1080p");
  json::Value dflt = FakeLiveChannel::stream("dflt", "Studio default");
  dflt["snippet"]["isDefaultStream"] = true;
  // Without its ingest data the stream has no address to send to, so it loses to a readable one
  // but still beats the vertical-looking ones.
  json::Value unreadable = FakeLiveChannel::stream("noingest", "No ingest");
  unreadable["cdn"].erase("ingestionInfo");
  // The capitals show that the title is matched without regard to case.
  const json::Value shorts = FakeLiveChannel::stream("shorts", "My SHORTS key");
  json::Value shorts_default = shorts;
  shorts_default["id"] = "shorts-default";
  shorts_default["snippet"]["isDefaultStream"] = true;
  const json::Value vertical = FakeLiveChannel::stream("vert", "Corvalith vertical");

  struct Case {
    std::string what;
    std::vector<json::Value> items;
    std::optional<std::string> preferred;
    std::optional<std::string> want;
  };
  // In the free default key case, "shorts-default" also carries the default flag and stands first,
  // yet "dflt" wins because a vertical-looking title isn't free. Without "dflt" the first readable
  // free stream is taken, and an unreadable one only when no other free one is left.
  const std::vector<Case> cases = {
      {"the bound stream", {dflt, fixed}, "fixed", "fixed"},
      {"the bound stream even when vertical-looking", {dflt, shorts}, "shorts", "shorts"},
      {"an excluded bound stream isn't taken", {vertical, fixed}, "vert", "fixed"},
      {"the free default key", {shorts_default, unreadable, fixed, dflt}, std::nullopt, "dflt"},
      {"else the first readable one", {unreadable, shorts, fixed}, std::nullopt, "fixed"},
      {"else the first free one", {shorts, unreadable}, std::nullopt, "noingest"},
      {"only vertical ones: the first", {shorts, shorts_default}, std::nullopt, "shorts"},
      {"nothing but excluded", {vertical}, "vert", std::nullopt},
      {"no streams", {}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const json::Value list = listed(c.items);
    // The set comes from the same list and holds just "vert" where that is listed; the SHORTS
    // streams stay available.
    EXPECT_EQ(pick_stream(list, vertical_stream_ids(list), c.preferred, {}), c.want) << c.what;
  }
  // Reserving the key of "dflt" takes away its advantage as the default stream, so "fixed" wins.
  const json::Value list = listed({fixed, dflt});
  EXPECT_EQ(pick_stream(list, {}, std::nullopt, {"key-dflt"}), "fixed");  // a reserved key is vertical
  // Names are compared as they stand: with blanks around it the name doesn't match the key and
  // "dflt" stays out of the set.
  EXPECT_EQ(excluded_stream_ids(listed({vertical, shorts, fixed, dflt}), {" key-dflt "}),
            (std::set<std::string>{"vert", "shorts"}));
  // The exact name does match, which puts the same stream in the set.
  EXPECT_EQ(excluded_stream_ids(listed({dflt}), {"key-dflt"}), (std::set<std::string>{"dflt"}));
}

// Merging must be repeatable, because each caller merges the memo into a list that may already
// show the stream.
TEST(YoutubeBroadcastChoice, ARecentlyMadeStreamIsListedOnce) {
  BroadcastMemo memo;
  memo.stream = FakeLiveChannel::stream("made", "Corvalith");
  // At kNow the stream is one millisecond younger than the window and still counts; at kNow + 1
  // its age equals the window and it no longer does.
  memo.stream_made_at_ms = kNow - kMemoWindowMs + 1;
  json::Value list = listed({FakeLiveChannel::stream("other", "Main")});
  merge_recent_stream(memo, list, kNow);
  // The second call finds "made" by its id and adds nothing, so the size stays at two.
  merge_recent_stream(memo, list, kNow);
  ASSERT_EQ(list["items"].size(), 2u);
  EXPECT_EQ(list["items"][1]["id"], "made");
  json::Value later = listed({});
  merge_recent_stream(memo, later, kNow + 1);  // ten minutes have passed
  EXPECT_TRUE(later["items"].empty());
}

TEST(YoutubeBroadcastChoice, TheCurrentBroadcastIsAskedFreshOfCompletedThenActive) {
  testing::FakeYoutube fake;
  FakeLiveChannel channel;
  // The channel is captured by reference, so broadcasts added and failures set later show up in
  // the answers.
  fake.on_api([&](const auto& r) { return channel.answer(r); });
  const std::int64_t now = base::now_unix_ms();
  // The completed broadcast starts exactly at the time asked for and the live one an hour later,
  // so both count and the later one must win.
  json::Value done = FakeLiveChannel::broadcast("done", "complete");
  done["snippet"]["actualStartTime"] = rfc3339(now - 2 * 3'600'000);
  json::Value live = FakeLiveChannel::broadcast("live", "live");
  live["snippet"]["actualStartTime"] = rfc3339(now - 3'600'000);
  channel.add_broadcast(done);
  channel.add_broadcast(live);
  auto api = fake.api();
  base::testing::TaskRunner runner;
  const auto found = runner.run(youtube_current_broadcast(api, now - 2 * 3'600'000));
  ASSERT_TRUE(found);
  // The expected time takes the same way through text and back, so any precision lost in writing
  // it is lost on both sides.
  EXPECT_EQ(*found, (connector::LiveBroadcast{"live", *parse_rfc3339_ms(rfc3339(now - 3'600'000))}));
  (void)runner.run(youtube_current_broadcast(api, now));  // never from the list cache
  std::vector<std::string> targets;
  for (const auto& r : fake.requests()) targets.push_back(r.target);
  // Two lookups of two lists each make four requests; a cached list would leave fewer. The
  // assertion also guards the indexing below.
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_EQ(targets[0],
            "/youtube/v3/liveBroadcasts?part=id%2Csnippet&broadcastStatus=completed&broadcastType=all&maxResults=50");
  EXPECT_EQ(targets[1],
            "/youtube/v3/liveBroadcasts?part=id%2Csnippet&broadcastStatus=active&broadcastType=all&maxResults=50");

  // A server error makes the lookup fail, although the same lookup succeeded before; no earlier
  // answer takes its place.
  channel.fail("GET /liveBroadcasts", testing::FakeReply::json(500, R"({"error":{"code":500,"message":"backend"}})"));
  const auto failed = runner.run(youtube_current_broadcast(api, now));
  EXPECT_FALSE(failed);
}

// Runs of white space in a message shrink to one space whether or not the context is added.
TEST(YoutubeBroadcastChoice, ContextGoesBeforeRefusalsOnly) {
  const auto refused = youtube_error_with_context("couldn't create a live broadcast",
                                                  YoutubeError::Refused{"quota\n   exceeded"});
  EXPECT_EQ(refused, YoutubeError(YoutubeError::Refused{"couldn't create a live broadcast: quota exceeded"}));
  // A blank message leaves nothing to put after the context, so the context stands alone without a
  // colon, and an unexpected error turns into a refusal.
  EXPECT_EQ(youtube_error_with_context("ctx", YoutubeError::Unexpected{" \n "}), YoutubeError(YoutubeError::Refused{"ctx"}));
  // The waiting time has to survive, so this kind passes through without the context.
  EXPECT_EQ(youtube_error_with_context("ctx", YoutubeError::SlowDown{std::chrono::seconds(9)}),
            YoutubeError(YoutubeError::SlowDown{std::chrono::seconds(9)}));
  EXPECT_EQ(youtube_error_with_context("ctx", YoutubeError::Unreachable{"no\troute"}),
            YoutubeError(YoutubeError::Unreachable{"no route"}));
}

}  // namespace
}  // namespace corvalith::youtube
