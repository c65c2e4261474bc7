/*
 * Runs the backup code against real database files in temporary folders. The cases follow a copy
 * from its label to the folder it ends up in: how the label is cut down, which older copies a new
 * one pushes out, what a name clash leaves behind, and how a Database handle makes a copy through
 * its writer. Small helpers list a folder's names in sorted order and create placeholder files.
 */
#include "store/db/backup.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "store/db/database.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }

// In UTF-8, é and ß consist of bytes outside ASCII, so only the dash of "é-ß" is left; 50 letters
// come out as 40.
TEST(Backup, LabelsKeepOnlyLettersDigitsAndDashes) {
  EXPECT_EQ(backup_label_text("my backup!"), "mybackup");
  EXPECT_EQ(backup_label_text("before-v9"), "before-v9");
  EXPECT_EQ(backup_label_text(std::string(50, 'a')), std::string(40, 'a'));
  EXPECT_EQ(backup_label_text("é-ß"), "-");
}

TEST(Backup, ACopyGetsItsSidecarAndOldCopiesArePruned) {
  testing::TempFolder dir;
  auto c = open_database(dir.path() / kDatabaseFileName, false);
  ASSERT_TRUE(c->execute_batch("CREATE TABLE t(x); INSERT INTO t VALUES (1)"));
  const auto folder = dir.path() / "backups";
  std::filesystem::create_directories(folder);
  // Eight daily names, 1600000000101 to 1600000000108, are one more than the 7 that are kept, so
  // just the oldest has to go.
  for (int i = 1; i <= 8; ++i) {
    touch(folder / fmt::format("16000000001{:02}-daily.db", i));
    touch(folder / fmt::format("16000000001{:02}-daily.json", i));
  }
  // Eleven manual names, ending in 210 to 220. The copy made below is the twelfth, so with 10
  // kept, 210 and 211 go.
  for (int i = 10; i <= 20; ++i) {
    touch(folder / fmt::format("16000000002{:02}-manual.db", i));
    touch(folder / fmt::format("16000000002{:02}-manual.json", i));
  }
  touch(folder / "notes.txt");
  auto made = make_backup(*c, dir.path(), "manual");
  ASSERT_TRUE(made) << to_text(made.error());
  auto copy = open_database(*made, false);
  auto x = query_one(*copy, "SELECT x FROM t", {}, col0_i64);
  ASSERT_TRUE(x) << to_text(x.error());
  EXPECT_EQ(*x, 1);
  std::ifstream sidecar(std::filesystem::path(*made).replace_extension(".json"));
  std::string text((std::istreambuf_iterator<char>(sidecar)), {});
  EXPECT_TRUE(text.starts_with("{\"version\":\"")) << text;
  const auto left = names_in(folder);
  for (const char* gone : {"1600000000101-daily.db", "1600000000101-daily.json", "1600000000210-manual.db", "1600000000210-manual.json", "1600000000211-manual.db"}) {
    EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0) << gone;
  }
  EXPECT_EQ(std::count(left.begin(), left.end(), "1600000000102-daily.db"), 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), "1600000000212-manual.db"), 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), "notes.txt"), 1);
}

TEST(Backup, ANameAlreadyTakenFailsAndLeavesNoPartialFile) {
  testing::TempFolder dir;
  auto c = open_database(dir.path() / kDatabaseFileName, false);
  const auto folder = dir.path() / "backups";
  std::filesystem::create_directories(folder);
  // Every name the next second could give is taken already.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // A backup's name starts with a millisecond count, so these 1500 placeholders cover now to now +
  // 1499 for the label x.
  for (std::int64_t ms = now; ms < now + 1500; ++ms) touch(folder / fmt::format("{}-x.db", ms));
  auto made = make_backup(*c, dir.path(), "x");
  ASSERT_FALSE(made);
  EXPECT_TRUE(to_text(made.error()).starts_with("couldn't back up the database before updating it: a backup named "));
  EXPECT_TRUE(to_text(made.error()).ends_with("-x.db is already there; try again"));
  for (const auto& n : names_in(folder)) EXPECT_FALSE(n.ends_with(".partial")) << n;
}

TEST(Backup, TheHandleCopiesUnderTheWriterLock) {
  testing::TempFolder dir;
  auto w = open_database(dir.path() / kDatabaseFileName, true);
  Database db(dir.path(), std::move(*w), {});
  ASSERT_TRUE(db.backup_database("daily"));
  // With the rest of the name equal, ".db" sorts before ".json", so index 0 is the copy and index
  // 1 its sidecar.
  const auto names = names_in(dir.path() / "backups");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].ends_with("-daily.db"));
}

}  // namespace
}  // namespace corvalith::store
