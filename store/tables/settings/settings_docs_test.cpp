/*
 * Exercises the settings documents through their public functions, and uses plain SQL to look at
 * the stored text or to damage it. The history tests save small records made by record() and
 * compare the ids that come back, so order and cut-off show in a single list. Others check the
 * exact JSON written, figures that JSON cannot hold, saves from two threads, and that damaged data
 * is reported and left in place.
 */
#include "store/tables/settings/settings_docs.hpp"

#include <cmath>
#include <thread>

#include "base/json/json.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using SettingsDocsTest = testing::StoreTest;

// Sets only what the ordering and the live flag depend on, plus a canvas; other fields keep their
// defaults unless a test fills them in.
StreamHealthRecord record(std::string id, std::int64_t started_at, bool live = false) {
  StreamHealthRecord r;
  r.id = std::move(id);
  r.started_at = started_at;
  r.live = live;
  r.canvas = "1920x1080";
  return r;
}

std::vector<std::string> ids(const std::vector<StreamHealthRecord>& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r.id);
  return out;
}

TEST_F(SettingsDocsTest, TheAlertDesignIdIsAJsonStringOrNull) {
  EXPECT_EQ(*get_alert_design_id(db()), std::nullopt);
  // The quote and the backslash need escaping in JSON, so this fails if the id is stored as bare
  // text.
  ASSERT_TRUE(set_alert_design_id(db(), "a\"b\\c"));
  EXPECT_EQ(*get_alert_design_id(db()), "a\"b\\c");
  ASSERT_TRUE(set_alert_design_id(db(), std::nullopt));
  // Clearing the choice keeps the row and stores null; it does not delete the key.
  EXPECT_EQ(number("SELECT COUNT(*) FROM settings WHERE key = 'alert_design' AND value = 'null'"), 1);
  EXPECT_EQ(*get_alert_design_id(db()), std::nullopt);
  // 42 is valid JSON but neither a string nor null, so the error comes from the type and not from
  // the syntax.
  run("UPDATE settings SET value = '42' WHERE key = 'alert_design'");
  EXPECT_TRUE(to_text(get_alert_design_id(db()).error()).starts_with("stored data is damaged (the alert design choice): "));
  ASSERT_TRUE(delete_setting(db(), "alert_design"));
  ASSERT_TRUE(delete_setting(db(), "never_there"));
  EXPECT_EQ(*get_alert_design_id(db()), std::nullopt);
}

TEST_F(SettingsDocsTest, TheHistoryKeepsTheNewestFiveInOrder) {
  EXPECT_TRUE(list_stream_health_records(db(), 10)->empty());
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(save_stream_health_record(db(), record("r" + std::to_string(i), i * 100)));
  ASSERT_TRUE(save_stream_health_record(db(), record("oldest", 1)));  // cut off at once
  ASSERT_TRUE(save_stream_health_record(db(), record("s", 300)));     // same start: ordered by id
  // After the loop the list is r5 to r1, with starts 500 to 100. "oldest" sorts sixth and is cut.
  // "s" ties with r3 at 300 and goes ahead of it because "s" is the larger id, which pushes r1
  // out.
  EXPECT_EQ(ids(*list_stream_health_records(db(), 10)), (std::vector<std::string>{"r5", "r4", "s", "r3", "r2"}));
  auto replaced = record("r4", 400);
  replaced.issues = {"x"};
  ASSERT_TRUE(save_stream_health_record(db(), replaced));
  auto list = list_stream_health_records(db(), 10);
  // Saving r4 again replaces it in place: still five records, with r4 second and its new issue
  // present.
  EXPECT_EQ(list->size(), 5u);
  EXPECT_EQ((*list)[1].issues, std::vector<std::string>{"x"});
  EXPECT_TRUE(list_stream_health_records(db(), 0)->empty());
}

TEST_F(SettingsDocsTest, ASavedRecordRoundTripsWithSortedDestinations) {
  auto r = record("s", 1);
  r.platforms = {core::Platform::Twitch, core::Platform::Corvalith};
  r.avg_fps = 30;
  DestinationHealthSnapshot a{"youtube", "main", "live", 6000, 1, 2, std::nullopt, 0.5f, 0, std::nullopt};
  DestinationHealthSnapshot b{"twitch", "z", "live", 6000, 1, 2, 20, std::nullopt, 0, "boom"};
  DestinationHealthSnapshot c{"twitch", "a", "live", 6000, 1, 2, 20, std::nullopt, 0, std::nullopt};
  r.destinations = {a, b, c};
  r.destination_log = {{"d1", "Main", 5, true}};
  ASSERT_TRUE(save_stream_health_record(db(), r));
  auto back = list_stream_health_records(db(), 1);
  ASSERT_EQ(back->size(), 1u);
  // Both twitch entries come before youtube, and within twitch target "a" comes before "z", hence
  // c, b, a.
  r.destinations = {c, b, a};
  EXPECT_EQ((*back)[0], r);
  auto text = db().with_reader_connection([](Connection& conn) {
    return query_one(conn, "SELECT value FROM settings WHERE key = 'stream_health_history'", {}, col0_text);
  });
  // The stored text matters as well as the value read back: a whole number keeps its ".0", and an
  // absent figure is written as null instead of being left out.
  EXPECT_NE(text->find("\"avg_fps\":30.0"), std::string::npos);
  EXPECT_NE(text->find("\"rtt_ms\":null,\"lost_pct\":0.5,"), std::string::npos) << *text;
}

TEST_F(SettingsDocsTest, FiguresThatAreNotNumbersDoNotSpoilTheHistory) {
  ASSERT_TRUE(save_stream_health_record(db(), record("old", 1)));
  // An older good record is saved first, because one unreadable figure in the new record would
  // make the shared document, and so both records, unreadable.
  auto r = record("nan", 2);
  r.avg_fps = std::nan("");
  r.frame_ms = INFINITY;
  r.cpu_pct = NAN;
  r.destinations = {{"twitch", "main", "live", 6000, 1, 2, std::nullopt, NAN, 0, std::nullopt}};
  ASSERT_TRUE(save_stream_health_record(db(), r));
  auto list = list_stream_health_records(db(), 10);
  ASSERT_TRUE(list) << to_text(list.error());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].avg_fps, 0);
  EXPECT_EQ((*list)[0].frame_ms, 0);
  // The optional loss figure comes back absent, while the plain figures above come back as 0.
  EXPECT_EQ((*list)[0].destinations[0].lost_pct, std::nullopt);
}

TEST_F(SettingsDocsTest, ClosingLiveRecordsMarksThemUncleanOnce) {
  // The issue is already present before closing, so the later check for exactly one entry proves
  // that it is not added twice.
  auto live = record("l", 2, true);
  live.issues = {"unclean_end"};
  ASSERT_TRUE(save_stream_health_record(db(), live));
  ASSERT_TRUE(save_stream_health_record(db(), record("done", 1)));
  ASSERT_TRUE(close_live_stream_health_records(db()));
  auto list = list_stream_health_records(db(), 5);
  EXPECT_FALSE((*list)[0].live);
  EXPECT_TRUE((*list)[0].unclean_end);
  EXPECT_EQ((*list)[0].issues, std::vector<std::string>{"unclean_end"});
  const auto before = number("SELECT updated_at FROM settings");
  // The time is set to a value no real save would give, so any write by the second close would
  // show as a changed updated_at.
  run("UPDATE settings SET updated_at = 1");
  ASSERT_TRUE(close_live_stream_health_records(db()));  // nothing live: nothing written
  EXPECT_EQ(number("SELECT updated_at FROM settings"), 1);
  EXPECT_GT(before, 1);
}

TEST_F(SettingsDocsTest, ConcurrentSavesKeepEveryRecord) {
  for (int round = 0; round < 10; ++round) {
    // Starting from an empty table makes both threads create the document. If loading and storing
    // were separate transactions, both could load an empty list and the later write would lose the
    // other's record.
    run("DELETE FROM settings");
    std::thread a([&] { (void)save_stream_health_record(db(), record("a", 1)); });
    std::thread b([&] { (void)save_stream_health_record(db(), record("b", 2)); });
    a.join();
    b.join();
    EXPECT_EQ(list_stream_health_records(db(), 5)->size(), 2u);
  }
}

TEST_F(SettingsDocsTest, ADamagedHistoryIsNeitherListedNorOverwritten) {
  run("INSERT INTO settings VALUES ('stream_health_history', '[{\"id\":\"x\"}]', 0)");
  auto list = list_stream_health_records(db(), 5);
  ASSERT_FALSE(list);
  // Column 11 is the closing brace of [{"id":"x"}], the point where the reader finds the object
  // ended without the required field.
  EXPECT_EQ(to_text(list.error()),
            "stored data is damaged (the stream health history): missing field `started_at` at line 1 column 11");
  // The save has to fail as well: treating the damaged text as an empty history would overwrite
  // it. The count below confirms that the text is unchanged.
  EXPECT_FALSE(save_stream_health_record(db(), record("n", 1)));
  EXPECT_EQ(number("SELECT COUNT(*) FROM settings WHERE value = '[{\"id\":\"x\"}]'"), 1);
}

}  // namespace
}  // namespace corvalith::store
