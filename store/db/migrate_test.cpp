/*
 * Runs migrations on real files in temporary folders, starting from a missing, older, current,
 * newer, half-migrated or damaged database, and then looks at the version, the backups and the
 * error text. Further cases try the constraints of the finished schema, the data that script 7
 * fills in, and the log checkpoint with and without a reader in its way. The older files come from
 * make_file_at, which runs the same scripts as the program but makes no backup. Inner blocks close
 * a helper connection before the migration opens the file.
 */
#include "store/db/migrate.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "base/testing/log_capture.hpp"
#include "store/db/schema.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

// When there is no backups folder, the error-code form of the iterator yields an empty range
// instead of throwing, so "no backup was made" shows as an empty list.
std::vector<std::string> backups_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder / "backups", ec)) {
    out.push_back(e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A file at schema version `v`, made by running the first `v` scripts.
void make_file_at(const std::filesystem::path& folder, std::int64_t v) {
  auto c = open_database(folder / kDatabaseFileName, false);
  ASSERT_TRUE(c);
  for (std::int64_t n = 1; n <= v; ++n) ASSERT_TRUE(c->execute_batch(kMigrationScripts[n - 1]));
  // Stamped once after the last script, where the program stamps after each one; the resulting
  // version is the same.
  ASSERT_TRUE(c->execute_batch(fmt::format("PRAGMA user_version = {}", v)));
}

// Reads through a connection of its own, so it gives what is committed in the file, even while a
// migrated handle is still open.
std::int64_t version_of(const std::filesystem::path& folder) {
  auto c = open_database(folder / kDatabaseFileName, false);
  return *schema_version(*c);
}

TEST(Migrate, ANewFileRunsEveryScriptOnceWithoutBackup) {
  testing::TempFolder dir;
  base::testing::LogCapture log("corvalith_store::db");
  // The data folder doesn't exist yet, so this also covers creating it.
  auto db = migrate_database(dir.path() / "data");
  ASSERT_TRUE(db) << to_text(db.error());
  EXPECT_EQ(db->reader_count(), 3u);
  std::vector<std::string> want;
  // One line per script in rising order, so comparing the whole list catches a script that is
  // skipped, repeated or out of order.
  for (int n = 1; n <= 15; ++n) want.push_back(fmt::format("info database migrated version={}", n));
  EXPECT_EQ(log.lines(), want);
  EXPECT_TRUE(backups_in(dir.path() / "data").empty());
  EXPECT_EQ(version_of(dir.path() / "data"), 15);
  auto tables = db->with_reader_connection([](Connection& c) {
    // SQLite's own tables, whose names start with sqlite_, are left out of the count.
    return query_one(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", {},
                     col0_i64);
  });
  EXPECT_EQ(*tables, 30);
}

TEST(Migrate, AnOlderFileIsBackedUpFirst) {
  testing::TempFolder dir;
  // Version 9 is above 0 and below 15, which is the range where a backup comes before the scripts.
  make_file_at(dir.path(), 9);
  auto db = migrate_database(dir.path());
  ASSERT_TRUE(db) << to_text(db.error());
  auto files = backups_in(dir.path());
  ASSERT_EQ(files.size(), 2u);  // the copy and its sidecar
  EXPECT_TRUE(files[0].ends_with("-before-v9.db"));
  EXPECT_TRUE(files[1].ends_with("-before-v9.json"));
  // The copy holds the old schema.
  auto copy = open_database(dir.path() / "backups" / files[0], false);
  EXPECT_EQ(*schema_version(*copy), 9);
  EXPECT_EQ(version_of(dir.path()), 15);
}

TEST(Migrate, ACurrentFileIsOpenedAsItIs) {
  testing::TempFolder dir;
  // At version 15 the backup condition is false and the script loop would start at 16, so neither
  // does anything.
  make_file_at(dir.path(), 15);
  ASSERT_TRUE(migrate_database(dir.path()));
  EXPECT_TRUE(backups_in(dir.path()).empty());
}

TEST(Migrate, ANewerFileIsRefusedUntouched) {
  testing::TempFolder dir;
  make_file_at(dir.path(), 15);
  {
    auto c = open_database(dir.path() / kDatabaseFileName, false);
    // Only the stamp is raised, one past the version this program knows; the tables stay those of
    // version 15.
    ASSERT_TRUE(c->execute_batch("PRAGMA user_version = 16"));
  }
  auto db = migrate_database(dir.path());
  ASSERT_FALSE(db);
  EXPECT_EQ(to_text(db.error()), "the database is newer (version 16) than this app (version 15); update Corvalith");
  EXPECT_TRUE(backups_in(dir.path()).empty());
  // Still 16: the refusal comes before the backup and the scripts, so the stamp is not set back.
  EXPECT_EQ(version_of(dir.path()), 16);
}

TEST(Migrate, AFailedScriptKeepsTheVersionItReachedAndResumesThere) {
  testing::TempFolder dir;
  // Starting at 9 lets script 10 succeed and commit before 11 fails, so the test can tell a kept
  // step from one rolled back.
  make_file_at(dir.path(), 9);
  {
    // Script 11 creates autoreplies; a table of that name makes it fail.
    auto c = open_database(dir.path() / kDatabaseFileName, false);
    ASSERT_TRUE(c->execute_batch("CREATE TABLE autoreplies(x)"));
  }
  auto first = migrate_database(dir.path());
  ASSERT_FALSE(first);
  EXPECT_EQ(to_text(first.error()), "database error: table autoreplies already exists");
  EXPECT_EQ(version_of(dir.path()), 10);
  {
    auto c = open_database(dir.path() / kDatabaseFileName, false);
    // Nothing of script 11 stayed: its index is not there.
    EXPECT_EQ(*query_one(*c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'autoreplies_by_position'", {}, col0_i64), 0);
    // Removes the obstacle, so that the second run can get past script 11.
    ASSERT_TRUE(c->execute_batch("DROP TABLE autoreplies"));
  }
  ASSERT_TRUE(migrate_database(dir.path()));
  auto files = backups_in(dir.path());
  // The first run left a before-v9 copy. The second starts from version 10, so its own copy is
  // labelled before-v10.
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.ends_with("-before-v10.db"); }));
  EXPECT_EQ(version_of(dir.path()), 15);
}

// A file that isn't a database fails where SQLite first reads it; a
// database whose pages are damaged passes that and fails the quick check,
// which names the damage.
TEST(Migrate, ADamagedFileIsReportedAsDamaged) {
  testing::TempFolder dir;
  {
    std::ofstream f(dir.path() / kDatabaseFileName, std::ios::binary);
    // The bytes lack the header that a SQLite file starts with, so the error comes from SQLite
    // itself and not from the quick check's answer.
    f << "this is not a database file, not at all, not even close to one.";
  }
  auto db = migrate_database(dir.path());
  ASSERT_FALSE(db);
  EXPECT_EQ(to_text(db.error()), "database error: file is not a database");

  testing::TempFolder damaged;
  const auto file = damaged.path() / kDatabaseFileName;
  {
    auto c = Connection::open(file);
    ASSERT_TRUE(c);
    // 2000 rows spread the table and its index over several pages, which leaves a last page to
    // damage while the file's header and schema stay readable.
    ASSERT_TRUE(c->execute_batch("CREATE TABLE t(x INTEGER PRIMARY KEY, y TEXT); CREATE INDEX ty ON t(y);"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                 "INSERT INTO t(y) SELECT printf('v%05d', i) FROM n;"));
  }
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // With 4096-byte pages, more than 8192 bytes means at least three pages. A leaf page has an
  // 8-byte header followed by two-byte cell offsets, so overwriting bytes 8 to 39 changes 16
  // offsets. Each becomes 0x4141, or 16705, far beyond the page's 4096 bytes.
  ASSERT_GT(bytes.size(), 8192u);
  // The cells of the last page (a page of the index) now point outside it.
  for (std::size_t k = bytes.size() - 4096 + 8; k < bytes.size() - 4096 + 40; ++k) bytes[k] = 'A';
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  auto opened = migrate_database(damaged.path());
  ASSERT_FALSE(opened);
  // The error type matters here: the file opened and answered, and the answer was something other
  // than "ok", which open_database turns into Damaged.
  ASSERT_TRUE(opened.error().is<StoreError::Damaged>()) << to_text(opened.error());
  EXPECT_EQ(opened.error().as<StoreError::Damaged>()->what, "database file");
  EXPECT_TRUE(to_text(opened.error()).starts_with("stored data is damaged (database file): *** in database main ***"))
      << to_text(opened.error());
}

TEST(Schema, ConstraintsHoldAsDescribed) {
  testing::TempFolder dir;
  auto db = migrate_database(dir.path());
  ASSERT_TRUE(db);
  // Each statement gets its own transaction, so a refused one is rolled back alone and the rows
  // accepted before it stay for the next check.
  auto run = [&](std::string_view sql) {
    return db->with_write_transaction([&](Connection& c) { return execute(c, sql); });
  };
  // The table takes id 1 and refuses id 2, although the two rows are otherwise the same.
  EXPECT_TRUE(run("INSERT INTO alert_queue(id, state) VALUES (1, '{}')"));
  EXPECT_FALSE(run("INSERT INTO alert_queue(id, state) VALUES (2, '{}')"));
  EXPECT_FALSE(run("INSERT INTO designs VALUES ('d', 'overlay', 'n', '{}', 0, 0)"));
  // Alice and alice count as the same login on one platform, so the second insert is a duplicate.
  EXPECT_TRUE(run("INSERT INTO pending_points(platform, login, points, source, updated_at) VALUES ('twitch', 'Alice', 5, 's', 0)"));
  EXPECT_FALSE(run("INSERT INTO pending_points(platform, login, points, source, updated_at) VALUES ('twitch', 'alice', 5, 's', 0)"));
  const char* ev = "INSERT INTO events(id, platform, source_id, kind, origin, occurred_at, received_at, data) VALUES ";
  // Rows a and b share the platform and the source id s1, so b is refused. Rows c and d have NULL
  // there, and SQLite treats NULLs as distinct in a unique index, so both go in.
  EXPECT_TRUE(run(std::string(ev) + "('a', 'twitch', 's1', 'follow', 'live', 0, 0, '{}')"));
  EXPECT_FALSE(run(std::string(ev) + "('b', 'twitch', 's1', 'follow', 'live', 0, 0, '{}')"));
  EXPECT_TRUE(run(std::string(ev) + "('c', 'twitch', NULL, 'follow', 'live', 0, 0, '{}')"));
  EXPECT_TRUE(run(std::string(ev) + "('d', 'twitch', NULL, 'follow', 'live', 0, 0, '{}')"));
  // Deleting a person removes everything that hangs on them.
  ASSERT_TRUE(run("INSERT INTO viewers(id) VALUES (7)"));
  ASSERT_TRUE(run("INSERT INTO viewer_identities(platform, user_id, viewer_id, login, display_name, first_seen, last_seen) VALUES ('twitch', 'u', 7, 'l', 'd', 0, 0)"));
  ASSERT_TRUE(run("INSERT INTO loyalty_balances VALUES (7, 10, 0)"));
  ASSERT_TRUE(run("INSERT INTO giveaway_spend VALUES ('g', 7, 5, 0)"));
  // SQLite follows foreign keys only on connections where they are switched on, which
  // open_database does for the writer.
  ASSERT_TRUE(run("DELETE FROM viewers WHERE id = 7"));
  auto left = db->with_reader_connection([](Connection& c) {
    return query_one(c,
                     "SELECT (SELECT COUNT(*) FROM viewer_identities) + (SELECT COUNT(*) FROM loyalty_balances) + "
                     "(SELECT COUNT(*) FROM giveaway_spend)",
                     {}, col0_i64);
  });
  // Counts can't be negative, so a sum of 0 means that all three tables are empty.
  EXPECT_EQ(*left, 0);
}

TEST(Schema, Script7FillsLastMessageTimesOfChattersOnly) {
  testing::TempFolder dir;
  // Version 6 is the last one before the script under test, so the rows below are in place when
  // script 7 runs.
  make_file_at(dir.path(), 6);
  {
    auto c = open_database(dir.path() / kDatabaseFileName, false);
    ASSERT_TRUE(c->execute_batch(
        "INSERT INTO viewers(id) VALUES (1), (2);"
        "INSERT INTO viewer_identities(platform, user_id, viewer_id, login, display_name, first_seen, last_seen, messages)"
        " VALUES ('twitch', 'a', 1, 'a', 'a', 1, 50, 3), ('twitch', 'b', 2, 'b', 'b', 1, 60, 0)"));
  }
  auto db = migrate_database(dir.path());
  ASSERT_TRUE(db);
  auto rows = db->with_reader_connection([](Connection& c) {
    return query_rows(c, "SELECT last_message_at FROM viewer_identities ORDER BY user_id", {}, col0_opt_i64);
  });
  ASSERT_EQ(rows->size(), 2u);
  // Identity a has 3 messages and takes over its last_seen of 50. Identity b has none, so its time
  // stays NULL although it was last seen at 60.
  EXPECT_EQ((*rows)[0], 50);
  EXPECT_EQ((*rows)[1], std::nullopt);
}

TEST(Checkpoint, AnIdleHandleTruncatesTheLog) {
  testing::TempFolder dir;
  auto db = migrate_database(dir.path());
  ASSERT_TRUE(db);
  ASSERT_TRUE(checkpoint_wal(*db));
  std::filesystem::path wal = dir.path() / "corvalith.db-wal";
  // The handle is still open, so the log file is there to be measured; SQLite normally deletes it
  // when the last connection closes.
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);
  auto timeout = db->with_connection([](Connection& c) { return query_one(c, "PRAGMA busy_timeout", {}, col0_i64); });
  EXPECT_EQ(*timeout, 5000);
}

// At shut-down a reader may still hold an old snapshot: the checkpoint waits
// its one second, reports busy as a warning and no failure, leaves the log,
// and puts the writer's five-second timeout back.
TEST(Checkpoint, AReaderOnAnOldSnapshotLeavesTheLogAndIsNoFailure) {
  testing::TempFolder dir;
  auto db = migrate_database(dir.path());
  ASSERT_TRUE(db);
  auto write = [&](std::string_view key) {
    return db->with_write_transaction([&](Connection& c) {
      return execute(c, "INSERT INTO settings(key, value, updated_at) VALUES (?1, '{}', 1)", {key});
    });
  };
  ASSERT_TRUE(write("a"));
  // A connection outside the handle, so its open transaction holds none of the handle's mutexes
  // and only SQLite's own locking is in play.
  auto reader = Connection::open(dir.path() / kDatabaseFileName);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->execute_batch("BEGIN"));
  // A plain BEGIN takes no snapshot yet; the first read does. Without this query the reader would
  // not hold the checkpoint back.
  ASSERT_TRUE(query_one(*reader, "SELECT COUNT(*) FROM settings", {}, col0_i64));
  // Written after the snapshot, so the log now holds a change that the reader must not see yet.
  ASSERT_TRUE(write("b"));

  base::testing::LogCapture log;
  ASSERT_TRUE(checkpoint_wal(*db));
  EXPECT_TRUE(log.contains("SQLite WAL checkpoint finished busy busy=1"));
  const std::filesystem::path wal = dir.path() / "corvalith.db-wal";
  EXPECT_GT(std::filesystem::file_size(wal), 0u);
  auto timeout = db->with_connection([](Connection& c) { return query_one(c, "PRAGMA busy_timeout", {}, col0_i64); });
  EXPECT_EQ(*timeout, 5000);

  // Ending the transaction gives up the snapshot, so the second checkpoint can finish and empty
  // the log.
  ASSERT_TRUE(reader->execute_batch("COMMIT"));
  // A fresh capture, so that the warning from the first checkpoint can't be mistaken for one from
  // the second.
  base::testing::LogCapture quiet;
  ASSERT_TRUE(checkpoint_wal(*db));
  EXPECT_FALSE(quiet.contains("checkpoint finished busy"));
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);
}

}  // namespace
}  // namespace corvalith::store
