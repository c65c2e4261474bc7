/*
 * Checks how the Database handle hands out connections and what a write leaves behind when it
 * succeeds, fails or throws. The handle tests build a small table t through open_handle, run
 * operations on the writer or a reader, and compare raw sqlite3 pointers or row counts. Two
 * further cases cover turning a row into JSON and the quick check of a sound file.
 */
#include "store/db/database.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdexcept>

#include "store/db/row_json.hpp"
#include "store/testing/temp_folder.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

// Creates t before the readers open, with b NOT NULL so that a test can make an insert fail. With
// 0 readers the handle's reads go to the writer.
Database open_handle(const std::filesystem::path& folder, std::size_t readers) {
  auto w = open_database(folder / kDatabaseFileName, true);
  EXPECT_TRUE(w);
  EXPECT_TRUE(w->execute_batch("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT NOT NULL)"));
  auto r = open_reader_connections(folder / kDatabaseFileName, readers);
  EXPECT_TRUE(r);
  return Database(folder, std::move(*w), std::move(*r));
}

TEST(Database, ReadsTakeTheReadersInTurn) {
  testing::TempFolder dir;
  Database db = open_handle(dir.path(), 3);
  std::vector<sqlite3*> seen;
  // Calls 0, 1 and 2 must land on three different connections, and call i + 3 on the same one as
  // call i.
  for (int i = 0; i < 6; ++i) seen.push_back(db.with_reader_connection([](Connection& c) { return c.raw(); }));
  sqlite3* writer = db.with_connection([](Connection& c) { return c.raw(); });
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_NE(seen[0], seen[2]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i], seen[i + 3]);
    EXPECT_NE(seen[i], writer);
  }
}

TEST(Database, WithoutReadersReadsRunOnTheWriter) {
  testing::TempFolder dir;
  Database db = open_handle(dir.path(), 0);
  sqlite3* writer = db.with_connection([](Connection& c) { return c.raw(); });
  EXPECT_EQ(db.with_reader_connection([](Connection& c) { return c.raw(); }), writer);
}

TEST(Database, AFailedWriteLeavesNoTraceAndReturnsItsOwnError) {
  testing::TempFolder dir;
  Database db = open_handle(dir.path(), 3);
  // The first insert succeeds, so a count of 0 afterwards shows a rollback and not just a refused
  // row. The result is built before the guard rolls back, so the caller gets the constraint error.
  auto r = db.with_write_transaction([](Connection& c) -> StoreStatus {
    if (auto a = execute(c, "INSERT INTO t VALUES (1, 'x')"); !a) return std::unexpected(a.error());
    if (auto b = execute(c, "INSERT INTO t VALUES (2, NULL)"); !b) return std::unexpected(b.error());
    return {};
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(to_text(r.error()), "database error: NOT NULL constraint failed: t.b");
  auto count = db.with_reader_connection([](Connection& c) { return query_one(c, "SELECT COUNT(*) FROM t", {}, col0_i64); });
  EXPECT_EQ(*count, 0);
  // The writer is free and outside any transaction again.
  EXPECT_TRUE(db.with_write_transaction([](Connection& c) { return execute(c, "INSERT INTO t VALUES (3, 'y')"); }));
}

TEST(Database, AnAbortedOperationReleasesTheWriter) {
  testing::TempFolder dir;
  Database db = open_handle(dir.path(), 1);
  EXPECT_THROW(db.with_write_transaction([](Connection& c) -> StoreStatus {
    // Written, so that only the rollback can take it away again.
    EXPECT_TRUE(execute(c, "INSERT INTO t VALUES (1, 'x')"));
    throw std::runtime_error("abort");
  }),
               std::runtime_error);
  // This write could not begin if the old transaction were still open. Row 1 must be gone, so the
  // count below is 1 and not 2.
  auto r = db.with_write_transaction([](Connection& c) { return execute(c, "INSERT INTO t VALUES (2, 'y')"); });
  ASSERT_TRUE(r) << to_text(r.error());
  auto count = db.with_reader_connection([](Connection& c) { return query_one(c, "SELECT COUNT(*) FROM t", {}, col0_i64); });
  EXPECT_EQ(*count, 1);
}

TEST(Database, ReadersSeeCommittedStateDuringAnOpenWrite) {
  testing::TempFolder dir;
  Database db = open_handle(dir.path(), 1);
  const auto count = [&] {
    return db.with_reader_connection([](Connection& r) { return query_one(r, "SELECT COUNT(*) FROM t", {}, col0_i64); });
  };
  // The read inside this write needs at least one reader: with none it would lock the writer's
  // mutex a second time on the same thread. In WAL mode the reader sees the last committed state,
  // so it counts 0 until the commit.
  auto written = db.with_write_transaction([&](Connection& c) -> StoreStatus {
    auto inserted = execute(c, "INSERT INTO t VALUES (1, 'x')");
    if (!inserted) return std::unexpected(inserted.error());
    EXPECT_EQ(*count(), 0);
    return {};
  });
  ASSERT_TRUE(written) << to_text(written.error());
  EXPECT_EQ(*count(), 1);
}

TEST(RowToJson, ColumnsBecomeMembersByPosition) {
  testing::TempFolder dir;
  auto c = open_database(dir.path() / "t.db", false);
  const std::string_view names[] = {"a", "b", "c", "d", "e", "f"};
  // The blob and 9e999, which SQLite reads as infinity, become null just like NULL itself.
  auto j = query_one(*c, "SELECT 1, 2.5, 'x', X'00', NULL, 9e999", {},
                     [&](const Row& r) { return row_to_json(r, names); });
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["a"], 1);
  EXPECT_EQ((*j)["b"], 2.5);
  EXPECT_EQ((*j)["c"], "x");
  EXPECT_TRUE((*j)["d"].is_null());
  EXPECT_TRUE((*j)["e"].is_null());
  EXPECT_TRUE((*j)["f"].is_null());
  // Two names for a one-column row: name 0 fits, name 1 asks for a column that isn't there.
  const std::string_view too_many[] = {"a", "b"};
  auto bad = query_one(*c, "SELECT 1", {}, [&](const Row& r) { return row_to_json(r, too_many); });
  EXPECT_EQ(to_text(bad.error()), "database error: Invalid column index: 1");
}

using DatabaseQuickCheck = testing::StoreTest;

TEST_F(DatabaseQuickCheck, ASoundFileAnswersOk) {
  EXPECT_EQ(db().with_connection([](Connection& c) { return quick_check(c); }).value(), "ok");
}

}  // namespace
}  // namespace corvalith::store
