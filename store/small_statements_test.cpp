/*
 * Checks the one-statement operations on the fixture's database and the import report helpers on
 * plain values. The database tests go through the connection wrappers, because the operations need
 * a connection that is already held. The report tests need no database.
 */
#include <gtest/gtest.h>

#include "store/small_statements.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using SmallStatements = testing::StoreTest;

TEST_F(SmallStatements, AlertQueueKeepsOneRow) {
  auto write = [&](std::string_view doc) {
    return db().with_write_transaction([&](Connection& c) { return upsert_alert_queue_row(c, doc); });
  };
  // The insert and the update that follows both report one changed row, so the count doesn't tell
  // which of them ran.
  EXPECT_EQ(write(R"({"n":1})").value(), 1u);
  EXPECT_EQ(write(R"({"n":2})").value(), 1u);
  EXPECT_EQ(number("SELECT COUNT(*) FROM alert_queue"), 1);
  auto state = db().with_reader_connection(
      [](Connection& c) { return query_one(c, "SELECT state FROM alert_queue WHERE id = 1", {}, col0_text); });
  EXPECT_EQ(state.value(), R"({"n":2})");
}

TEST_F(SmallStatements, QuickCheckOnASoundFile) {
  EXPECT_EQ(db().with_connection([](Connection& c) { return quick_check(c); }).value(), "ok");
}

TEST_F(SmallStatements, LoyaltyPointsOfADifferentiatesNoRowFromZero) {
  // Viewer 1 gets a balance row with 0 points; viewer 2 exists but has no balance row.
  run("INSERT INTO viewers(id) VALUES (1), (2); INSERT INTO loyalty_balances VALUES (1, 0, 1);");
  auto points = [&](std::int64_t id) {
    return db().with_reader_connection([&](Connection& c) { return loyalty_points_of(c, id); });
  };
  EXPECT_EQ(points(1).value(), 0);
  auto none = points(2);
  ASSERT_FALSE(none);
  EXPECT_EQ(to_text(none.error()), "database error: Query returned no rows");
}

TEST(ImportReport, IdentityKeys) {
  EXPECT_EQ(import_identity_key(std::string("42"), "Ann"), "id:42");
  EXPECT_EQ(import_identity_key(std::nullopt, "Ann"), "Ann");
}

TEST(ImportReport, ListsStopAtAHundredCountsGoOn) {
  ImportReport r;
  // Labels x0 to x99 fill the list. x100 raises the count to 101 but is not listed, so the last
  // label stays x99.
  for (int i = 0; i < 101; ++i) note_skipped_entry(r, "x" + std::to_string(i), "It has no name.");
  EXPECT_EQ(r.skipped_count, 101u);
  ASSERT_EQ(r.skipped.size(), 100u);
  EXPECT_EQ(r.skipped.back().label, "x99");
  // The full skipped list takes no room from the conflicts, since the limit applies to each list
  // by itself.
  note_conflict(r, "a", "Corvalith has 5, StreamElements has 7.", true);
  note_conflict(r, "b", "You already have a timer called b.", false);
  EXPECT_EQ(r.conflict_count, 2u);
  EXPECT_EQ(r.replaced_count, 1u);
  EXPECT_EQ(r.kept_count, 1u);
  EXPECT_EQ(r.conflicts[1], (ImportReportEntry{"b", "You already have a timer called b."}));
}

}  // namespace
}  // namespace corvalith::store
