/*
 * Covers three small tables: watch minutes per account, stream markers, and speech items waiting
 * for approval. Plain SQL sets up states that would be slow or impossible to reach through the
 * functions, such as a nearly full counter, unknown enum texts and 20000 markers. The speech test
 * adds rows to the events table too, because counting items and deleting them by user depend on
 * the event each item refers to.
 */
#include "store/tables/markers.hpp"
#include "store/tables/tts_pending.hpp"
#include "store/tables/watch_time.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;
using SmallTablesTest = testing::StoreTest;

TEST_F(SmallTablesTest, WatchMinutesAddUpToTheCap) {
  EXPECT_EQ(*add_watch_minutes(db(), {}, 5), 0u);
  // The same account listed twice is credited twice: 2 credits are reported and the total is 5 + 5
  // = 10.
  const AccountRef twice[] = {{Platform::Twitch, "u"}, {Platform::Twitch, "u"}};
  EXPECT_EQ(*add_watch_minutes(db(), twice, 5), 2u);
  EXPECT_EQ(*get_watch_minutes(db(), Platform::Twitch, "u"), 10);
  EXPECT_EQ(*get_watch_minutes(db(), Platform::Kick, "u"), std::nullopt);
  const AccountRef big[] = {{Platform::Kick, "b"}};
  ASSERT_TRUE(add_watch_minutes(db(), big, 200'000'000));
  EXPECT_EQ(*get_watch_minutes(db(), Platform::Kick, "b"), 200'000'000);  // a first credit is not capped
  // Starts just below the cap, so one credit of 30 reaches it and the second must leave the total
  // there. Zeroing updated_at lets the last check see that a credit renews it.
  run("UPDATE watch_time SET minutes = 99999990, updated_at = 0 WHERE user_id = 'u'");
  const AccountRef one[] = {{Platform::Twitch, "u"}};
  ASSERT_TRUE(add_watch_minutes(db(), one, 30));
  ASSERT_TRUE(add_watch_minutes(db(), one, 30));
  EXPECT_EQ(*get_watch_minutes(db(), Platform::Twitch, "u"), kWatchMinutesCap);
  EXPECT_GT(number("SELECT updated_at FROM watch_time WHERE user_id = 'u'"), 0);
}

TEST_F(SmallTablesTest, MarkerLabelsAreCleaned) {
  struct Case {
    std::string label, want;
  };
  // Long labels are cut to 200 characters, a line break inside becomes a space, and whitespace at
  // the ends goes, so a label of nothing but whitespace ends up empty.
  const Case cases[] = {{std::string(250, 'x'), std::string(200, 'x')}, {"a\nb", "a b"}, {"\t\r\n", ""}, {"  y  ", "y"}};
  for (const auto& c : cases) EXPECT_EQ(clean_marker_label(c.label), c.want);
}

TEST_F(SmallTablesTest, MarkersKeepTheirStreamOffsetAndTheNewest20000) {
  // A stream start of 0 lies far in the past, so the offset has to be positive. The later start of
  // INT64_MAX / 2 lies in the future, where the offset is held at 0 instead of going negative.
  auto live = insert_marker(db(), core::MomentKind::Raid, "raid!", Platform::Twitch, 0, false);
  ASSERT_TRUE(live);
  EXPECT_GT(*live->offset_ms, 0);
  auto idle = insert_marker(db(), core::MomentKind::Manual, "m", std::nullopt, std::nullopt, true);
  EXPECT_EQ(idle->offset_ms, std::nullopt);
  auto early = insert_marker(db(), core::MomentKind::Clip, "c", std::nullopt, INT64_MAX / 2, false);
  EXPECT_EQ(early->offset_ms, 0);
  ASSERT_TRUE(mark_marker_clipped(db(), live->id));
  // Marking a marker that does not exist succeeds quietly, unlike deleting one, which reports
  // "marker not found".
  ASSERT_TRUE(mark_marker_clipped(db(), 999));
  // At time 0 this row is the earliest, so it comes first in the list, and it shows that the lower
  // bound of 0 is inclusive.
  run("INSERT INTO markers(at, kind, label, platform) VALUES (0, 'mystery', 'odd', 'myspace')");
  auto list = list_markers_since(db(), 0, 10);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0].kind, core::MomentKind::Manual);  // unknown texts read as manual, no platform
  EXPECT_EQ((*list)[0].platform, std::nullopt);
  EXPECT_TRUE((*list)[1].clip);
  EXPECT_EQ((*list)[1].platform, Platform::Twitch);
  EXPECT_EQ(to_text(delete_marker(db(), 999).error()), "marker not found");

  // Fills the table to its limit with ids 101 to 20100. The next insert gets 20101 and pushes out
  // the oldest, 101, which leaves 102 as the smallest id.
  run("DELETE FROM markers; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO markers(id, at, kind, label) SELECT i + 100, i, 'manual', '' FROM n");
  auto next = insert_marker(db(), core::MomentKind::Manual, "", std::nullopt, std::nullopt, false);
  EXPECT_EQ(next->id, 20101);
  EXPECT_EQ(number("SELECT COUNT(*) FROM markers"), 20000);
  EXPECT_EQ(number("SELECT MIN(id) FROM markers"), 102);
}

TEST_F(SmallTablesTest, TtsItemsAreTakenOnceAndDroppedWithTheirSender) {
  run("INSERT INTO events(id, platform, kind, origin, occurred_at, received_at, actor_id, data) VALUES"
      " ('e1', 'twitch', 'chat_message', 'live', 0, 0, 'u', '{}'), ('e2', 'twitch', 'tip', 'live', 0, 0, 'u', '{}'),"
      " ('e3', 'kick', 'chat_message', 'live', 0, 0, 'u', '{}')");
  // t1 and t3 belong to chat messages on different platforms, t2 to a tip, and t4 to an event that
  // is not stored.
  for (auto [id, ev] : {std::pair{"t1", "e1"}, std::pair{"t2", "e2"}, std::pair{"t3", "e3"}, std::pair{"t4", "gone"}}) {
    ASSERT_TRUE(upsert_tts_pending(db(), PendingTts{id, ev, "hi", 1, "twitch", std::nullopt, std::nullopt}));
  }
  // Saving the same id again replaces the whole item, so the platform set before becomes empty
  // instead of being kept.
  PendingTts replaced{"t1", "e1", "again", 2, std::nullopt, "Name", "$5"};
  ASSERT_TRUE(upsert_tts_pending(db(), replaced));
  EXPECT_EQ(**get_tts_pending(db(), "t1"), replaced);
  // Counts t1 and t3; t2 is a tip and t4 has no event row to join.
  EXPECT_EQ(*count_pending_chat_tts(db()), 2u);
  // Only t1 goes. Its own platform is empty by now, so the match must come from the event row;
  // t3's sender has the same id but on Kick.
  EXPECT_EQ(*delete_tts_pending_by_user(db(), Platform::Twitch, "u"), 1u);  // the tip's item stays
  EXPECT_EQ(**take_tts_pending(db(), "t2"), (PendingTts{"t2", "e2", "hi", 1, "twitch", std::nullopt, std::nullopt}));
  EXPECT_EQ(*take_tts_pending(db(), "t2"), std::nullopt);
  // Deleting by event compares the id kept in the item, so it works although no such event is
  // stored.
  EXPECT_EQ(*delete_tts_pending_by_event(db(), "gone"), 1u);
  EXPECT_EQ(list_tts_pending(db())->size(), 1u);
}

}  // namespace
}  // namespace corvalith::store
