/*
 * Runs the SQLite connection and statement layer against a real database file in a temporary
 * folder, and checks the user-facing text of StoreError values. Each SqliteTest case starts with a
 * new table t(a, b) that has no rows, so the counts it asserts cover only what the case itself
 * inserted. Most cases pass SQL text to helpers such as execute and query_one; the
 * statement-failure case prepares, binds and executes by hand so that any of the three steps can
 * be the one that fails. Reuse of kept statements is seen only through its effects: the kept
 * count, the rows returned, and whether another connection's write becomes visible.
 */
#include "store/db/sqlite.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "store/db/database.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = open_database(dir_.path() / "t.db", true);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs on a
    // connection that didn't open.
    ASSERT_TRUE(c) << to_text(c.error());
    c_ = std::move(*c);
    ASSERT_TRUE(c_.execute_batch("CREATE TABLE t(a INTEGER, b TEXT)"));
  }
  // Declared before c_ and so destroyed after it: the connection goes away while the folder object
  // still exists.
  testing::TempFolder dir_;
  Connection c_;
};

TEST_F(SqliteTest, OpenSetsTheStorePragmas) {
  // SQLite reports "wal" only for a database in a file; an in-memory one would answer "memory".
  EXPECT_EQ(*query_one(c_, "PRAGMA journal_mode", {}, col0_text), "wal");
  EXPECT_EQ(*query_one(c_, "PRAGMA synchronous", {}, col0_i64), 1);  // NORMAL
  EXPECT_EQ(*query_one(c_, "PRAGMA foreign_keys", {}, col0_i64), 1);
  // In milliseconds: a locked database is retried for up to five seconds before SQLite reports it
  // busy.
  EXPECT_EQ(*query_one(c_, "PRAGMA busy_timeout", {}, col0_i64), 5000);
}

TEST_F(SqliteTest, StatementLayerFailuresCarryTheirTexts) {
  struct Case {
    std::string_view sql;
    std::vector<Param> params;
    std::string_view want;
  };
  const Case cases[] = {
      {"INSERT INTO t VALUES (?1, ?2)", {Param(1)}, "database error: Wrong number of parameters passed to query. Got 1, needed 2"},
      {"SELECT 1", {}, "database error: Execute returned results - did you mean to call query?"},
      {"INSERT INTO t VALUES (1, 'x'); INSERT INTO t VALUES (2, 'y')", {}, "database error: Multiple statements provided"},
      {"INSERT INTO nowhere VALUES (1)", {}, "database error: no such table: nowhere"},
  };
  for (const auto& c : cases) {
    auto st = Statement::prepare(c_, c.sql);
    // The first step to fail decides r: a prepare error goes through the unexpect branch, a bind
    // error leaves the lambda early, and otherwise execute gives the result.
    StoreResult<std::uint64_t> r = st ? [&]() -> StoreResult<std::uint64_t> {
      if (auto b = st->bind(c.params); !b) return std::unexpected(b.error());
      return st->execute();
    }() : StoreResult<std::uint64_t>(std::unexpect, st.error());
    ASSERT_FALSE(r) << c.sql;
    EXPECT_EQ(to_text(r.error()), c.want) << c.sql;
  }
  // The first INSERT of the two-statement case is valid by itself, so a count of 1 would mean that
  // the second was noticed too late.
  EXPECT_EQ(*query_one(c_, "SELECT COUNT(*) FROM t", {}, col0_i64), 0);  // nothing ran
}

TEST_F(SqliteTest, TrailingWhiteSpaceAndCommentsAreOneStatement) {
  // What follows the semicolon holds no SQL to run, so it must not be refused as multiple
  // statements.
  EXPECT_TRUE(execute(c_, "INSERT INTO t VALUES (1, 'x');  -- done\n"));
}

TEST_F(SqliteTest, AKeptStatementRunsAgainWithFreshParameters) {
  // Measured rather than taken as zero, because opening and setting up the connection may already
  // have left kept statements.
  const std::size_t before = c_.kept_statement_count();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(execute(c_, "INSERT INTO t VALUES (?1, ?2)", {i, std::to_string(i)}));
  EXPECT_EQ(c_.kept_statement_count(), before + 1);
  // Values left bound from an earlier run would show up here as a repeated or missing number.
  EXPECT_EQ(*query_one(c_, "SELECT group_concat(b, ',') FROM (SELECT b FROM t ORDER BY a)", {}, col0_text), "0,1,2,3,4");
}

TEST_F(SqliteTest, ATextRunningAlreadyGetsAStatementOfItsOwn) {
  ASSERT_TRUE(c_.execute_batch("INSERT INTO t VALUES (1, 'x'), (2, 'y')"));
  constexpr std::string_view kAll = "SELECT a FROM t ORDER BY a";
  std::vector<std::int64_t> inner;
  // The callback runs the same text while the outer query stands on a row. Sharing one statement
  // would reset the outer cursor; with separate ones the outer query still yields 1 and 2, and
  // each of its two rows sees a full inner result of two.
  auto outer = query_rows(c_, kAll, {}, [&](const Row& r) -> StoreResult<std::int64_t> {
    auto again = query_rows(c_, kAll, {}, col0_i64);
    if (!again) return std::unexpected(again.error());
    inner.push_back(static_cast<std::int64_t>(again->size()));
    return r.i64(0);
  });
  ASSERT_TRUE(outer) << to_text(outer.error());
  EXPECT_EQ(*outer, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(inner, (std::vector<std::int64_t>{2, 2}));
}

TEST_F(SqliteTest, AKeptQueryLeftOnARowHoldsNoOldSnapshot) {
  ASSERT_TRUE(c_.execute_batch("INSERT INTO t VALUES (1, 'x'), (2, 'y')"));
  // Stops on the first of two rows; a statement kept standing there would
  // keep this connection's read transaction, and its view, open.
  ASSERT_TRUE(query_optional(c_, "SELECT a FROM t", {}, col0_i64));
  EXPECT_FALSE(c_.in_transaction());
  auto other = open_database(dir_.path() / "t.db", false);
  ASSERT_TRUE(other);
  ASSERT_TRUE(execute(*other, "INSERT INTO t VALUES (3, 'z')"));
  // Two rows from this connection and one from the other make 3; a read transaction still open
  // from before the write would show 2.
  EXPECT_EQ(*query_one(c_, "SELECT COUNT(*) FROM t", {}, col0_i64), 3);
  // The same text as the query left on its first row: it has to start from the beginning again and
  // return all three rows.
  auto again = query_rows(c_, "SELECT a FROM t", {}, col0_i64);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), 3u);
}

TEST_F(SqliteTest, TextsBuiltOnTheFlyKeepABoundedNumber) {
  for (int i = 0; i < 200; ++i) {
    // The number is part of the SQL, so these are 200 different texts, well above the 64 that may
    // be kept.
    ASSERT_TRUE(execute(c_, "INSERT INTO t VALUES (" + std::to_string(i) + ", 'x')"));
  }
  EXPECT_LE(c_.kept_statement_count(), 64u);
  EXPECT_EQ(*query_one(c_, "SELECT COUNT(*) FROM t", {}, col0_i64), 200);
}

TEST_F(SqliteTest, ColumnConversionsNameTheColumn) {
  // The cast gives the value the text storage class while its single byte, FF, can't occur in
  // UTF-8, so reading b fails on the encoding and not on the column type.
  ASSERT_TRUE(execute(c_, "INSERT INTO t VALUES (NULL, CAST(X'FF' AS TEXT))"));
  auto r = query_one(c_, "SELECT a, b FROM t", {}, [](const Row& row) -> StoreResult<std::int64_t> { return row.i64(0); });
  EXPECT_EQ(to_text(r.error()), "database error: Invalid column type Null at index: 0, name: a");
  auto s = query_one(c_, "SELECT a, b FROM t", {}, [](const Row& row) { return row.text(1); });
  EXPECT_EQ(to_text(s.error()), "database error: Conversion error from type Text at index: 1, invalid utf-8 sequence");
  auto i = query_one(c_, "SELECT a FROM t", {}, [](const Row& row) { return row.text(3); });
  EXPECT_EQ(to_text(i.error()), "database error: Invalid column index: 3");
  // WHERE 0 matches nothing, which query_one reports as an error and not as an empty value.
  auto none = query_one(c_, "SELECT a FROM t WHERE 0", {}, col0_i64);
  EXPECT_EQ(to_text(none.error()), "database error: Query returned no rows");
}

TEST(StoreErrorText, EveryVariantReadsAsWritten) {
  struct Case {
    StoreError e;
    std::string_view want;
  };
  // For TooNew the first number is the version found and the second the one supported; swapped,
  // the sentence would still read well but be wrong.
  const Case cases[] = {
      {{StoreError::Open{"unable to open database file"}}, "the database couldn't be opened: unable to open database file"},
      {{StoreError::TooNew{16, 15}}, "the database is newer (version 16) than this app (version 15); update Corvalith"},
      {{StoreError::Backup{"disk full"}}, "couldn't back up the database before updating it: disk full"},
      {StoreError::not_found("installed store item"), "installed store item not found"},
      {StoreError::invalid("quotes are 1 to 400 characters"), "quotes are 1 to 400 characters"},
      {StoreError::changed("design"), "this design changed since it was loaded"},
      {StoreError::damaged("alert queue", "EOF at line 1 column 2"), "stored data is damaged (alert queue): EOF at line 1 column 2"},
      {StoreError::encode("missing field `x`"), "couldn't save: missing field `x`"},
      {{StoreError::Pack{"That file isn't a .corvapack."}}, "That file isn't a .corvapack."},
  };
  for (const auto& c : cases) EXPECT_EQ(to_text(c.e), c.want);
}

}  // namespace
}  // namespace corvalith::store
