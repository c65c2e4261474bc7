/*
 * Exercises the events table through its functions, against the database that the StoreTest
 * fixture supplies: storing, paging, moderation, pruning, decoding of rows and the summaries built
 * on the log. Small builders make actors and kinds, make() wraps a kind in a live Twitch event,
 * and put() inserts it and hands back its seq. Pages run by seq, so the order of the put() calls
 * decides the expected order, while the at argument matters to the queries that work by time. Raw
 * SQL through number() and run() checks or sets up states directly in the table.
 */
#include "store/tables/events/events.hpp"

#include "base/time.hpp"
#include "store/tables/events/event_summaries.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;

// Passing nullopt as the id makes an actor known by display name alone. Roles is a set of bits
// that the summaries test combines, as in 2 | 256.
core::Actor person(std::optional<std::string> id, std::string name, std::uint16_t roles = 0) {
  core::Actor a;
  a.platform = Platform::Twitch;
  a.id = std::move(id);
  a.display_name = std::move(name);
  a.roles = roles;
  return a;
}

core::EventKind chat(core::Actor a) {
  core::kind::ChatMessage m;
  m.actor = std::move(a);
  return m;
}

core::EventKind follow(core::Actor a) {
  core::kind::Follow f;
  f.actor = std::move(a);
  return f;
}

class EventsTest : public testing::StoreTest {
 protected:
  // Both timestamps get the same value, so these tests can't tell which of the two a time-based
  // query reads.
  core::Event make(std::string id, core::EventKind kind, std::optional<std::string> source = std::nullopt,
                   std::int64_t at = 1000) {
    core::Event e;
    e.id = std::move(id);
    e.platform = Platform::Twitch;
    e.source_id = std::move(source);
    e.kind = std::move(kind);
    e.occurred_at = at;
    e.received_at = at;
    e.origin = core::EventOrigin::Live;
    return e;
  }
  // Gives the seq of the new row, or nullopt when the event wasn't stored. A failed insert also
  // ends as nullopt, but it fails the test first, so the two can't be confused. The streamed error
  // text is evaluated just on failure, when there is an error to read.
  std::optional<std::int64_t> put(const core::Event& e) {
    auto r = insert_event(db(), e);
    EXPECT_TRUE(r) << to_text(r.error());
    return r ? *r : std::nullopt;
  }
  // Reduces a page to its event ids in the order returned, so one comparison covers both content
  // and order. The before argument is a seq and is exclusive.
  std::vector<std::string> page_ids(std::optional<std::int64_t> before, std::uint32_t limit,
                                    std::vector<std::string> kinds = {}, bool visible = false) {
    std::vector<std::string> out;
    auto page = list_events_page(db(), before, limit, kinds, visible);
    EXPECT_TRUE(page) << to_text(page.error());
    for (auto& [seq, e] : *page) out.push_back(e.id);
    return out;
  }
};

TEST_F(EventsTest, AnEventIsStoredOnceByIdAndBySource) {
  auto first = put(make("a", follow(person("u1", "Ann")), "s1"));
  ASSERT_TRUE(first);
  // The same id with another source is a duplicate by id.
  EXPECT_EQ(put(make("a", follow(person("u1", "Ann")), "s9")), std::nullopt);
  // A new id doesn't help when source s1 is already stored for the platform.
  EXPECT_EQ(put(make("b", follow(person("u1", "Ann")), "s1")), std::nullopt);
  // Events without a source don't collide with each other, even when all but the id is equal.
  EXPECT_TRUE(put(make("c", follow(person("u1", "Ann")))));
  EXPECT_TRUE(put(make("d", follow(person("u1", "Ann")))));
  auto test_event = make("t", follow(person("u1", "Ann")));
  test_event.origin = core::EventOrigin::Test;
  EXPECT_EQ(put(test_event), std::nullopt);
  // The three rows are a, c and d; the two duplicates and the test-origin event left nothing
  // behind.
  EXPECT_EQ(number("SELECT COUNT(*) FROM events"), 3);
  EXPECT_EQ(*find_event_id_by_source(db(), Platform::Twitch, "s1"), "a");
  auto back = get_event(db(), "a");
  ASSERT_TRUE(back && *back);
  EXPECT_EQ((*back)->seq, static_cast<std::uint64_t>(*first));
  EXPECT_EQ((*back)->kind, follow(person("u1", "Ann")));
  // Still s1 and not s9, so the refused second insert didn't overwrite the stored row.
  EXPECT_EQ((*back)->source_id, "s1");
  EXPECT_EQ(*get_event(db(), "nope"), std::nullopt);
}

// Each kind keeps its person in a different field: a follow in actor, a raid in from, a ban in
// target. The columns must pick the right one, and stay NULL for stream_online, which names
// nobody.
TEST_F(EventsTest, TheActorColumnsFollowTheKind) {
  core::kind::Raid raid;
  raid.from = person("r1", "Raider");
  core::kind::Ban ban;
  ban.target = person("b1", "Banned");
  core::kind::StreamOnline online;
  put(make("f", follow(person(std::nullopt, "NoId"))));
  put(make("r", raid));
  put(make("b", ban));
  put(make("o", online));
  auto cols = db().with_reader_connection([](Connection& c) {
    // In SQLite, joining text with NULL gives NULL, so without COALESCE one empty column would
    // blank the whole line.
    return query_rows(c, "SELECT COALESCE(actor_id, '-') || '/' || COALESCE(actor_name, '-') || '/' || kind FROM events ORDER BY seq",
                      {}, col0_text);
  });
  EXPECT_EQ(*cols, (std::vector<std::string>{"-/NoId/follow", "r1/Raider/raid", "b1/Banned/ban", "-/-/stream_online"}));
}

TEST_F(EventsTest, PagesGoBackwardsWithoutOverlap) {
  // Even numbers are chats and odd ones follows, so the log reads e0 chat, e1 follow, e2 chat, e3
  // follow, e4 chat.
  for (int i = 0; i < 5; ++i) put(make("e" + std::to_string(i), i % 2 ? follow(person("u", "U")) : chat(person("u", "U"))));
  EXPECT_EQ(page_ids(std::nullopt, 2), (std::vector<std::string>{"e4", "e3"}));
  auto page = list_events_page(db(), std::nullopt, 2, {}, false);
  // The cursor is the seq of the last event on the page before, here e3. It is exclusive, so the
  // next page starts at e2.
  EXPECT_EQ(page_ids(page->back().first, 2), (std::vector<std::string>{"e2", "e1"}));
  // The filters hold on pages after the first just as on the first.
  EXPECT_EQ(page_ids(page->back().first, 10, {"follow"}, true), (std::vector<std::string>{"e1"}));
  // The largest possible cursor must act like no cursor at all.
  EXPECT_EQ(page_ids(INT64_MAX, 2), page_ids(std::nullopt, 2));
  // A limit of 0 is raised to 1 instead of giving an empty page.
  EXPECT_EQ(page_ids(std::nullopt, 0).size(), 1u);
  EXPECT_EQ(page_ids(std::nullopt, 1000).size(), 5u);
  EXPECT_EQ(page_ids(std::nullopt, 10, {"follow"}), (std::vector<std::string>{"e3", "e1"}));
  EXPECT_TRUE(page_ids(std::nullopt, 10, {"nothing"}).empty());
  // Nothing lies before the oldest row, so a reader that pages back ends on an empty page.
  auto oldest = number("SELECT MIN(seq) FROM events");
  EXPECT_TRUE(page_ids(oldest, 10).empty());
}

TEST_F(EventsTest, APageHoldsAtMost500) {
  put(make("e0", follow(person("u", "U"))));
  // Copies e0 600 times in one statement as e1 to e600, which makes 601 rows without 600 separate
  // inserts.
  run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
      "INSERT INTO events(id, platform, kind, origin, occurred_at, received_at, data) "
      "SELECT 'e' || i, platform, kind, origin, occurred_at, received_at, data FROM events, n WHERE id = 'e0'");
  const auto page = page_ids(std::nullopt, 1000);
  ASSERT_EQ(page.size(), 500u);
  EXPECT_EQ(page.front(), "e600");
  // Counting down from e600, the 500th event is e101, since 600 - 500 + 1 = 101.
  EXPECT_EQ(page.back(), "e101");
  EXPECT_EQ(page_ids(std::nullopt, 501).size(), 500u);
}

TEST_F(EventsTest, ModerationHidesHoldsAndReleases) {
  put(make("m1", chat(person("u", "U")), "src1"));
  put(make("m2", chat(person("u", "U"))));
  EXPECT_TRUE(*hide_event_by_source(db(), Platform::Twitch, "src1"));
  // The result tells whether a row changed, so hiding the same message twice gives false the
  // second time.
  EXPECT_FALSE(*hide_event_by_source(db(), Platform::Twitch, "src1"));
  EXPECT_TRUE(*hold_event(db(), "m2"));
  EXPECT_FALSE(*hold_event(db(), "nope"));
  // Neither message is visible now: m1 is hidden and m2 is held.
  EXPECT_TRUE(page_ids(std::nullopt, 10, {}, true).empty());
  EXPECT_EQ(list_held_events(db(), 200)->size(), 1u);
  EXPECT_TRUE(*get_event(db(), "m2"));  // held events are still read by id
  // Releasing with false ends the hold but hides the message, so it leaves the queue without being
  // shown.
  auto dropped = release_held_event(db(), "m2", false);
  ASSERT_TRUE(dropped && *dropped);
  // Packs both flags into one number, held as the tens and hidden as the units, so one query
  // checks them together.
  EXPECT_EQ(number("SELECT held * 10 + hidden FROM events WHERE id = 'm2'"), 1);  // held 0, hidden 1
  // The hold is already gone, so a second release finds nothing and says so with nullopt, not with
  // an error.
  EXPECT_EQ(*release_held_event(db(), "m2", false), std::nullopt);
  ASSERT_TRUE(hold_event(db(), "m2"));
  // Releasing with true also clears the hidden flag left by the earlier refusal, or m2 would be
  // missing from the visible page below.
  ASSERT_TRUE(*release_held_event(db(), "m2", true));
  EXPECT_EQ(page_ids(std::nullopt, 10, {}, true), std::vector<std::string>{"m2"});
}

TEST_F(EventsTest, RecentChatOfOneUserIsHidden) {
  put(make("old", chat(person("u", "U")), std::nullopt, 10));
  put(make("new", chat(person("u", "U")), std::nullopt, 50));
  put(make("other", chat(person("v", "V")), std::nullopt, 50));
  put(make("fol", follow(person("u", "U")), std::nullopt, 50));
  // The time bound is inclusive: the message at 50 is hidden and the one at 10 stays. The other
  // user's chat and the same user's follow are left alone.
  EXPECT_EQ(*hide_recent_chat_by_user(db(), Platform::Twitch, "u", 50), 1u);
  // The same user id on another platform is a different user, so nothing matches even from time 0.
  EXPECT_EQ(*hide_recent_chat_by_user(db(), Platform::Kick, "u", 0), 0u);
  EXPECT_EQ(page_ids(std::nullopt, 10, {}, true), (std::vector<std::string>{"fol", "other", "old"}));
}

TEST_F(EventsTest, PruningTakesOnlyOldChat) {
  // Pruning measures age against the real clock, so the events are dated relative to now. A day is
  // 86,400,000 ms, which makes the old ones two days old.
  const std::int64_t now = base::now_unix_ms();
  put(make("old_chat", chat(person("u", "U")), std::nullopt, now - 2 * 86'400'000));
  put(make("old_follow", follow(person("u", "U")), std::nullopt, now - 2 * 86'400'000));
  put(make("fresh_chat", chat(person("u", "U")), std::nullopt, now - 1000));
  EXPECT_EQ(*prune_chat_events(db(), 1), 1u);
  // With 0 even the chat from one second ago is old enough to go. The follow survives both calls,
  // as pruning takes chat alone.
  EXPECT_EQ(*prune_chat_events(db(), 0), 1u);
  EXPECT_EQ(number("SELECT COUNT(*) FROM events"), 1);
}

// A row that can't be decoded fails the whole page, even though the other row is fine, so damage
// shows up instead of events silently going missing.
TEST_F(EventsTest, AStoredRowThatDoesNotConvertFailsTheRead) {
  put(make("ok", follow(person("u", "U"))));
  run("INSERT INTO events(id, platform, kind, origin, occurred_at, received_at, data) VALUES ('bad', 'myspace', 'follow', 'live', 0, 0, '{}')");
  auto page = list_events_page(db(), std::nullopt, 10, {}, false);
  ASSERT_FALSE(page);
  EXPECT_TRUE(to_text(page.error()).starts_with("database error: Conversion error from type Text at index: 1, unknown variant `myspace`"))
      << to_text(page.error());
  // The platform is valid now, so what is left to fail the read is the data column, where stray
  // text follows the JSON. The outer result is an error, which differs from the empty value given
  // for an unknown id.
  run("UPDATE events SET platform = 'twitch', data = '{\"type\":\"follow\"} x' WHERE id = 'bad'");
  EXPECT_FALSE(get_event(db(), "bad"));
}

TEST_F(EventsTest, SummariesReadTheLiveLog) {
  EXPECT_EQ(*find_last_stream_online(db()), std::nullopt);
  auto activity = count_chat_and_top_chatters(db(), 0, INT64_MAX, 10);
  EXPECT_EQ(activity->messages, 0u);
  core::kind::StreamOnline on;
  put(make("on1", on, std::nullopt, 100));
  // A replayed start is passed over although it is later, so the answer stays at 100 and not 900.
  auto replay = make("on2", on, std::nullopt, 900);
  replay.origin = core::EventOrigin::Replay;
  put(replay);
  EXPECT_EQ(*find_last_stream_online(db()), 100);
  // Ann writes at 200 to 204 and Bob at 300 to 304, giving equal counts with Bob's last message
  // the newer one.
  for (int i = 0; i < 5; ++i) put(make("a" + std::to_string(i), chat(person("a", "Ann")), std::nullopt, 200 + i));
  for (int i = 0; i < 5; ++i) put(make("b" + std::to_string(i), chat(person("b", "Bob")), std::nullopt, 300 + i));
  put(make("c", chat(person("c", "Caster", 1)), std::nullopt, 400));
  put(make("n", chat(person(std::nullopt, "Nobody")), std::nullopt, 400));
  put(make("m1", chat(person("m", "Sam", 2)), std::nullopt, 500));
  put(make("m2", chat(person("m2", "sam", 2)), std::nullopt, 501));
  put(make("bot", chat(person("x", "Botty", 2 | 256)), std::nullopt, 502));
  activity = count_chat_and_top_chatters(db(), 0, INT64_MAX, 10);
  // Five from Ann, five from Bob and one each from Caster, Nobody, Sam, sam and Botty make 15. The
  // total also counts people who are kept out of the ranking.
  EXPECT_EQ(activity->messages, 15u);
  ASSERT_GE(activity->top_chatters.size(), 2u);
  EXPECT_EQ(activity->top_chatters[0], (ChatterCount{Platform::Twitch, "Bob", 5}));  // newer last message wins the tie
  EXPECT_EQ(activity->top_chatters[1].name, "Ann");
  for (const auto& cc : activity->top_chatters) EXPECT_NE(cc.name, "Caster");
  auto mods = list_chatting_moderators(db(), 0, INT64_MAX, 0);
  // Sam and sam differ just in case and come out as one entry with the later spelling. Botty has
  // bit 2 as well, but the added 256 keeps it off the list.
  EXPECT_EQ(*mods, (std::vector<ChatModerator>{{Platform::Twitch, "sam"}}));
  put(make("f1", follow(person("a", "Ann")), std::nullopt, 50));
  put(make("f2", follow(person("a", "Ann")), std::nullopt, 70));
  EXPECT_EQ(*find_first_follow_at(db(), Platform::Twitch, "a"), 50);
  EXPECT_EQ((*find_latest_event_by_actor(db(), Platform::Twitch, "a", "follow"))->id, "f2");
  // The two follows are the support events here; chats and stream starts don't count as such.
  EXPECT_EQ(list_support_events_since(db(), 0)->size(), 2u);
  EXPECT_TRUE(*get_visible_chat_message(db(), "a0"));
  ASSERT_TRUE(hold_event(db(), "a0"));
  EXPECT_EQ(*get_visible_chat_message(db(), "a0"), std::nullopt);
  // A stored and visible event is still not returned when it isn't a chat message.
  EXPECT_EQ(*get_visible_chat_message(db(), "f1"), std::nullopt);
}

}  // namespace
}  // namespace corvalith::store
