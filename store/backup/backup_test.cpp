/*
 * Runs the backup code on real files in a temporary data folder: names and sidecars become list
 * entries, a staged choice is applied by restore_on_start, and unusable markers are dropped. The
 * restore tests follow one course: database_with makes a one-row database, make_backup copies it,
 * the row is changed or the file damaged, and then a marker is put down and the restore run.
 * value_in tells afterwards which copy is in place, because the backup and the live database hold
 * different numbers. Connections close at the end of an inner scope, before the restore replaces
 * their file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/json/json.hpp"
#include "store/backup/backup_list.hpp"
#include "store/backup/restore.hpp"
#include "store/db/backup.hpp"
#include "store/db/database.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "base/testing/log_capture.hpp"

namespace corvalith::store {
namespace {

using testing::write_plain;

// A failed query gives -1, a number no test stores, so the caller's comparison fails as well.
std::int64_t value_in(const std::filesystem::path& db) {
  auto c = Connection::open(db);
  EXPECT_TRUE(c);
  auto v = query_one(*c, "SELECT x FROM t", {}, col0_i64);
  EXPECT_TRUE(v) << (v ? "" : to_text(v.error()));
  return v ? *v : -1;
}

// Leaves exactly one row holding x, even in a file that already had the table, because the DELETE
// runs before the insert. The caller owns the connection and decides by scope when it closes.
Connection database_with(const std::filesystem::path& db, int x) {
  auto c = open_database(db, false);
  EXPECT_TRUE(c);
  EXPECT_TRUE(c->execute_batch("CREATE TABLE IF NOT EXISTS t(x INTEGER); DELETE FROM t;"));
  EXPECT_TRUE(execute(*c, "INSERT INTO t(x) VALUES (?1)", {x}));
  return std::move(*c);
}

TEST(Backups, Reasons) {
  struct Case {
    std::string_view label, want;
  };
  // "before-v" means a migration only when digits and nothing else follow, so "before-v12" passes
  // and "before-v3a" doesn't. The answers aren't all labels themselves: "update" and "restore"
  // fall to "other", since the labels for them are "before-update" and "replaced". Case matters
  // too.
  constexpr Case kCases[] = {
      {"daily", "daily"},       {"manual", "manual"},           {"replaced", "restore"},
      {"before-update", "update"}, {"before-import", "import"}, {"before-streamlabs-import", "import"},
      {"import", "import"},     {"before-v12", "migration"},    {"before-v", "other"},
      {"before-v3a", "other"},  {"", "other"},                  {"update", "other"},
      {"restore", "other"},     {"Daily", "other"},
  };
  for (const auto& c : kCases) EXPECT_EQ(backup_reason(c.label), c.want) << c.label;
}

TEST(Backups, TheListReadsNamesSidecarsAndSizes) {
  testing::TempFolder dir;
  const auto b = dir.path() / "backups";
  // Five bytes that are no database: the list takes the size from the file and doesn't need valid
  // content.
  write_plain(b / "100-daily.db", "12345");
  write_plain(b / "100-daily.json", "{\"version\":\"4.1.1\",\"extra\":1}");
  write_plain(b / "300-manual.db", "");
  write_plain(b / "200-before-v3.db", "");
  // A version that isn't a string counts as none recorded; the backup is still listed.
  write_plain(b / "200-before-v3.json", "{\"version\":5}");
  write_plain(b / "200-before-import.db", "");
  // Text after the closing brace spoils the whole sidecar, so "4.0.0" is not taken from it.
  write_plain(b / "200-before-import.json", "{\"version\":\"4.0.0\"} x");
  // A leading plus sign is read as part of the number, which gives the time 50 while the id keeps
  // the sign.
  write_plain(b / "+50-x.db", "");
  write_plain(b / "notes.db", "");
  // Twenty digits don't fit in 64 signed bits, so the time is 0, yet the label after the hyphen
  // still gives "daily".
  write_plain(b / "99999999999999999999-daily.db", "");
  // Neither an unfinished copy nor a sidecar without its database is a backup. If they were
  // listed, 500 and 400 would stand before 300 and the newest time below would be wrong.
  write_plain(b / "400-daily.db.partial", "");
  write_plain(b / "500-manual.json", "{\"version\":\"4.1.1\"}");
  write_plain(b / ".db", "");

  auto list = list_backups(dir.path());
  ASSERT_TRUE(list) << to_text(list.error());
  // Equal times are expected in falling order of id: "200-before-v3" stands before
  // "200-before-import", and among the entries with time 0 "notes" comes first and the empty id
  // last.
  const std::vector<BackupInfo> want = {
      {"300-manual", 300, "manual", std::nullopt, 0},
      {"200-before-v3", 200, "migration", std::nullopt, 0},
      {"200-before-import", 200, "import", std::nullopt, 0},
      {"100-daily", 100, "daily", "4.1.1", 5},
      {"+50-x", 50, "other", std::nullopt, 0},
      {"notes", 0, "other", std::nullopt, 0},
      {"99999999999999999999-daily", 0, "daily", std::nullopt, 0},
      {"", 0, "other", std::nullopt, 0},
  };
  EXPECT_EQ(*list, want);
  EXPECT_EQ(newest_backup_time(dir.path()).value(), 300);
}

TEST(Backups, TheListAnswersEveryMemberWithANullVersion) {
  const std::vector<BackupInfo> list = {{"300-manual", 300, "manual", std::nullopt, 0},
                                        {"100-daily", 100, "daily", "4.1.1", 5}};
  // The text is compared whole, so the member order counts: "bytes" comes second here although the
  // struct declares it last.
  EXPECT_EQ(json::to_text(list), R"([{"id":"300-manual","bytes":0,"created_at":300,"reason":"manual","version":null},)"
                                 R"({"id":"100-daily","bytes":5,"created_at":100,"reason":"daily","version":"4.1.1"}])");
  EXPECT_EQ(json::to_text(std::vector<BackupInfo>{}), "[]");
}

TEST(Backups, NoBackupsFolder) {
  testing::TempFolder dir;
  EXPECT_TRUE(list_backups(dir.path()).value().empty());
  EXPECT_EQ(newest_backup_time(dir.path()).value(), std::nullopt);
  // Staging checks that the backup exists and writes no marker when it doesn't, so the next start
  // has no useless choice to drop.
  auto staged = stage_restore(dir.path(), "1-daily");
  ASSERT_FALSE(staged);
  EXPECT_EQ(to_text(staged.error()), "backup not found");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kRestoreMarkerFile));
}

TEST(Backups, AStagedBackupReplacesTheDatabaseAtTheNextStart) {
  testing::TempFolder dir;
  const auto db = dir.path() / "corvalith.db";
  std::string id;
  {
    Connection c = database_with(db, 1);
    auto made = make_backup(c, dir.path(), "manual");
    ASSERT_TRUE(made) << to_text(made.error());
    id = made->stem().string();
    // The live database moves on to 2 after the backup took 1, which lets the checks below tell
    // the restored file from the replaced one.
    ASSERT_TRUE(execute(c, "UPDATE t SET x = 2"));
  }
  // A choice staged earlier is replaced by a later one.
  ASSERT_TRUE(stage_restore(dir.path(), id));
  // Spaces and a line end around the id must not matter, because the marker is trimmed before it
  // is compared with the list.
  write_plain(dir.path() / kRestoreMarkerFile, "  " + id + "\n");
  // Stands for a file left by the old database; the restore removes it before the new file takes
  // the name.
  write_plain(dir.path() / "corvalith.db-shm", "stale");

  auto restored = restore_on_start(dir.path());
  ASSERT_TRUE(restored) << to_text(restored.error());
  EXPECT_EQ(*restored, id);
  EXPECT_EQ(value_in(db), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kRestoreMarkerFile));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kRestoringFile));

  // The database it replaced is a backup with the reason "restore".
  auto list = list_backups(dir.path()).value();
  ASSERT_EQ(list.size(), 2u);
  // Found by reason and not by position, since both backups may be made within the same
  // millisecond and their order then depends on the label.
  const auto replaced = std::find_if(list.begin(), list.end(), [](const auto& b) { return b.reason == "restore"; });
  ASSERT_NE(replaced, list.end());
  EXPECT_TRUE(replaced->id.ends_with("-replaced"));
  EXPECT_EQ(value_in(dir.path() / "backups" / (replaced->id + ".db")), 2);

  // Nothing is staged any more.
  EXPECT_EQ(restore_on_start(dir.path()).value(), std::nullopt);
}

TEST(Backups, AStaleChoiceIsDroppedAndAMissingDatabaseIsNoObstacle) {
  testing::TempFolder dir;
  const auto db = dir.path() / "corvalith.db";
  std::string id;
  {
    Connection c = database_with(db, 1);
    id = make_backup(c, dir.path(), "daily").value().stem().string();
    ASSERT_TRUE(execute(c, "UPDATE t SET x = 3"));
  }
  // Written by hand because stage_restore refuses an id without a backup. This is the state left
  // when a backup disappears after it was chosen: the start succeeds, restores nothing and drops
  // the marker.
  write_plain(dir.path() / kRestoreMarkerFile, "1-gone");
  EXPECT_EQ(restore_on_start(dir.path()).value(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kRestoreMarkerFile));
  EXPECT_EQ(value_in(db), 3);

  // Without a current database the step that keeps it is skipped, so the list still holds just the
  // one daily backup at the end.
  std::filesystem::remove(db);
  ASSERT_TRUE(stage_restore(dir.path(), id));
  EXPECT_EQ(restore_on_start(dir.path()).value(), id);
  EXPECT_EQ(value_in(db), 1);
  EXPECT_EQ(list_backups(dir.path()).value().size(), 1u);  // nothing was there to keep
}

TEST(Backups, ADamagedDatabaseStopsTheRestoreAndKeepsTheChoice) {
  testing::TempFolder dir;
  const auto db = dir.path() / "corvalith.db";
  std::string id;
  {
    Connection c = database_with(db, 1);
    id = make_backup(c, dir.path(), "manual").value().stem().string();
  }
  // The file no longer begins with an SQLite header, so it can't be kept as a "replaced" backup.
  // The restore must stop there, before the rename: the 8192 bytes stay as they are, and the
  // marker stays for another try at the next start.
  write_plain(db, std::string(8192, 'x'));
  ASSERT_TRUE(stage_restore(dir.path(), id));
  auto restored = restore_on_start(dir.path());
  ASSERT_FALSE(restored);
  EXPECT_TRUE(to_text(restored.error()).starts_with("couldn't back up the database before updating it: "))
      << to_text(restored.error());
  EXPECT_EQ(std::filesystem::file_size(db), 8192u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / kRestoreMarkerFile));
}

// A marker that can't name a backup would stay for ever: it is removed
// with a warning, while one that can is read as before.
TEST(Backups, AMarkerThatCantNameABackupIsRemoved) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: a folder of that name
  };
  // Each case meets a different check: invalid UTF-8 in a short file, 4096 bytes against the limit
  // of 1024, and something that isn't a regular file. The explicit length 11 keeps the zero byte,
  // which would otherwise end the string after two bytes.
  const Case kCases[] = {
      {"binary", std::string("\xff\xfe\x00\x01restore", 11)},
      {"oversized", std::string(4096, '1')},
      {"a folder", ""},
  };
  for (const auto& c : kCases) {
    testing::TempFolder dir;
    const auto marker = dir.path() / "restore-on-start";
    if (c.bytes.empty()) {
      std::filesystem::create_directories(marker);
    } else {
      write_plain(marker, c.bytes);
    }
    base::testing::LogCapture log;
    EXPECT_EQ(read_restore_marker(dir.path()), std::nullopt) << c.what;
    EXPECT_FALSE(std::filesystem::exists(marker)) << c.what;
    EXPECT_TRUE(log.contains("the staged restore can't name a backup; removing it")) << c.what;
    // With the marker gone the start finds nothing staged and succeeds, so a bad marker costs one
    // warning and doesn't block later starts.
    auto restored = restore_on_start(dir.path());
    ASSERT_TRUE(restored) << c.what;
    EXPECT_EQ(*restored, std::nullopt);
  }
  testing::TempFolder dir;
  // No backup with this id exists here: read_restore_marker judges only the marker's form, and
  // restore_on_start compares it with the list. Reading leaves a usable marker in place.
  write_plain(dir.path() / "restore-on-start", " 1700000000000-manual\n");
  EXPECT_EQ(read_restore_marker(dir.path()), "1700000000000-manual");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "restore-on-start"));
}

}  // namespace
}  // namespace corvalith::store
