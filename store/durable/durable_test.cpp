/*
 * Runs the durable-file functions on real temporary folders and checks what is left on the disk
 * afterwards. FaultyOps stands between them and the system calls: it records operations in order,
 * makes chosen ones fail and notes waits without sleeping. The queue test puts entries straight
 * into the shared save queue, so it has to take them out again. The backup tests also pin down
 * what the JSON parser accepts, because that decides whether a file may become the ".bak".
 */
#include "store/durable/durable.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "store/durable/save_queue.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

using testing::read_all;
using testing::write_plain;

// Sorted because directory iteration has no fixed order.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The real disk, with a log of what was done and faults on request.
struct FaultyOps : FileOps {
  std::vector<std::string> log;
  std::vector<std::uint32_t> sleeps;
  int busy_renames = 0;          // renames that fail as "resource busy" first
  bool fail_write = false;       // the write dies after half the bytes
  bool fail_rename = false;      // renames fail for good

  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // Logged before any fault applies, so failed attempts appear in the log as well.
    log.push_back("rename " + from.filename().string() + " " + to.filename().string());
    // A full disk is not a retryable error, so this fault ends the rename on the first attempt.
    if (fail_rename) return std::make_error_code(std::errc::no_space_on_device);
    if (busy_renames > 0) {
      --busy_renames;
      // Busy is retryable, so each of these costs the caller one wait.
      return std::make_error_code(std::errc::device_or_resource_busy);
    }
    return FileOps::rename(from, to);
  }
  std::error_code write_synced(const std::filesystem::path& p, std::string_view bytes) override {
    log.push_back("write " + p.filename().string());
    if (fail_write) {
      // Leaves a real half-written file behind, so the clean-up after a failed write has something
      // to remove.
      write_plain(p, bytes.substr(0, bytes.size() / 2));
      return std::make_error_code(std::errc::io_error);
    }
    return FileOps::write_synced(p, bytes);
  }
  std::error_code sync_folder(const std::filesystem::path& p) override {
    log.push_back("sync-folder");
    return FileOps::sync_folder(p);
  }
  // Only records the wait, which lets the retry tests check exact times without taking that long.
  void sleep_ms(std::uint32_t ms) override { sleeps.push_back(ms); }
};

TEST(Durable, SavingANewFileCreatesItsFolderAndNoBak) {
  testing::TempFolder dir;
  const auto p = dir.path() / "sub" / "settings.json";
  ASSERT_TRUE(save_file_with_bak(p, "{\"a\":1}"));
  EXPECT_EQ(read_all(p), "{\"a\":1}");
  EXPECT_EQ(names_in(p.parent_path()), std::vector<std::string>{"settings.json"});
}

// The backup is always one version behind: saving 2 keeps 1, and saving 3 keeps 2.
TEST(Durable, TheBakKeepsTheLastGoodVersion) {
  testing::TempFolder dir;
  const auto p = dir.path() / "settings.json";
  ASSERT_TRUE(save_file_with_bak(p, "{\"v\":1}"));
  ASSERT_TRUE(save_file_with_bak(p, "{\"v\":2}"));
  EXPECT_EQ(read_all(bak_path(p)), "{\"v\":1}");
  ASSERT_TRUE(save_file_with_bak(p, "{\"v\":3}"));
  EXPECT_EQ(read_all(bak_path(p)), "{\"v\":2}");
  EXPECT_EQ(read_all(p), "{\"v\":3}");
  // A broken or an empty current file never replaces the good copy.
  for (std::string_view current : {"{\"v\":", ""}) {
    // Damages the current file behind the store's back. The next save must still succeed and leave
    // version 2 in the backup. The second round does the same with an empty file.
    write_plain(p, current);
    ASSERT_TRUE(save_file_with_bak(p, "{\"v\":4}"));
    EXPECT_EQ(read_all(bak_path(p)), "{\"v\":2}");
  }
}

// The order is the point: data first, then the rename, then the folder. Any other order could lose
// the file or its new name in a power cut.
TEST(Durable, TheRenameIsFlushedWithItsFolder) {
  testing::TempFolder dir;
  FaultyOps ops;
  ASSERT_TRUE(write_file_atomic(dir.path() / "a.json", "[]", ops));
  ASSERT_EQ(ops.log.size(), 3u);
  EXPECT_TRUE(ops.log[0].starts_with("write a.json.")) << ops.log[0];
  EXPECT_TRUE(ops.log[1].starts_with("rename a.json.") && ops.log[1].ends_with(".tmp a.json")) << ops.log[1];
  EXPECT_EQ(ops.log[2], "sync-folder");
}

TEST(Durable, ACrashDuringTheWriteLeavesTheOldFileAndNoTemporary) {
  testing::TempFolder dir;
  const auto p = dir.path() / "a.json";
  write_plain(p, "{\"old\":true}");
  // Fault 0 stops halfway through the temporary file. Fault 1 lets it be written in full and then
  // refuses the rename. In both cases the old contents must survive and the temporary file must be
  // gone.
  for (int fault = 0; fault < 2; ++fault) {
    FaultyOps ops;
    (fault == 0 ? ops.fail_write : ops.fail_rename) = true;
    auto r = write_file_atomic(p, "{\"new\":true}", ops);
    ASSERT_FALSE(r);
    EXPECT_EQ(read_all(p), "{\"old\":true}");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.json"});
  }
}

TEST(Durable, ABusyTargetIsRetriedWithDoublingWaits) {
  testing::TempFolder dir;
  FaultyOps ops;
  ops.busy_renames = 3;
  ASSERT_TRUE(write_file_atomic(dir.path() / "a.json", "1", ops));
  // Three busy answers cost three waits, and the fourth attempt succeeds.
  EXPECT_EQ(ops.sleeps, (std::vector<std::uint32_t>{15, 30, 60}));
  EXPECT_EQ(read_all(dir.path() / "a.json"), "1");

  FaultyOps always;
  // More than the 8 attempts allowed, so the rename gives up. Eight attempts have seven waits
  // between them.
  always.busy_renames = 100;
  ASSERT_FALSE(rename_with_retry(dir.path() / "a.json", dir.path() / "b.json", always));
  EXPECT_EQ(always.sleeps, (std::vector<std::uint32_t>{15, 30, 60, 120, 240, 480, 960}));
}

// Waiting can't make a missing file appear, so "not found" is outside the retryable errors.
TEST(Durable, AMissingSourceFailsAtOnceWithoutSleeping) {
  testing::TempFolder dir;
  FaultyOps ops;
  auto r = rename_with_retry(dir.path() / "nope", dir.path() / "x", ops);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(ops.sleeps.empty());
}

TEST(Durable, RemovingWhatIsNotThereSucceeds) {
  testing::TempFolder dir;
  FaultyOps ops;
  EXPECT_TRUE(remove_file_with_retry(dir.path() / "nope", ops));
  const auto p = dir.path() / "a.json";
  write_plain(p, "{}");
  remove_file_and_bak(p, ops);  // the missing .bak logs nothing and is no failure
  EXPECT_TRUE(names_in(dir.path()).empty());
  EXPECT_TRUE(ops.sleeps.empty());
}

TEST(Durable, AQueuedSaveIsReadBeforeItReachesTheDisk) {
  testing::TempFolder dir;
  const auto p = dir.path() / "a.json";
  write_plain(p, "old");
  SaveQueue& q = save_queue();
  {
    std::lock_guard lock(q.mutex);
    // Queued by hand under the queue's own lock. The file on the disk still says "old", so reading
    // "queued" proves the queue is asked first. The lookup below spells the path with an extra "."
    // and must find the same entry.
    q.pending[save_path_key(p)] = QueuedSave{p, SaveJob{SaveJob::Save{"queued", {}}}, 1};
  }
  // The same path written another way is the same entry.
  auto r = pending_save_contents(dir.path() / "." / "a.json");
  {
    std::lock_guard lock(q.mutex);
    // Takes the place of the save under the same key. A waiting removal must read as "not found"
    // although the file still exists.
    q.pending[save_path_key(p)] = QueuedSave{p, SaveJob{SaveJob::Remove{}}, 2};
  }
  auto removed = pending_save_contents(p);
  {
    std::lock_guard lock(q.mutex);
    // Taken out before the assertions, so a failed one can't leave the entry in the shared queue
    // for later tests. It also lets the last check read the disk again.
    q.pending.erase(save_path_key(p));
  }
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "queued");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(*pending_save_contents(p), "old");
}

// Doubled slashes and "." parts vanish and backslashes count as separators, but letter case is
// kept, so "/a/B" and "/a/b" are different files.
TEST(SavePathKey, ComponentsDecide) {
  EXPECT_EQ(save_path_key("/a//b/./c.json"), "/a/b/c.json");
  EXPECT_EQ(save_path_key("a\\b/c"), "a/b/c");
  EXPECT_NE(save_path_key("/a/B"), save_path_key("/a/b"));
}

// Only a current file that holds one whole JSON value becomes the .bak.
TEST(Durable, OnlyOneWholeJsonValueBecomesTheBak) {
  testing::TempFolder dir;
  const auto p = dir.path() / "doc.json";
  auto bak_taken = [&](const std::string& current) {
    // Clears any earlier backup, so one found afterwards must come from this save. The save itself
    // has to succeed whether or not a backup is made.
    std::filesystem::remove(bak_path(p));
    write_plain(p, current);
    EXPECT_TRUE(save_file_with_bak(p, "{}"));
    return std::filesystem::exists(bak_path(p)) && read_all(bak_path(p)) == current;
  };
  // Plain values and surrounding white space are fine, and the backup must equal the current file
  // byte for byte, not a reformatted version.
  for (std::string ok : {"{}", " [1, 2.5e3, -0, \"x\\u00e9\"]\n", "true", "null", "{\"a\":{\"b\":[]}}\r\n\t"}) {
    EXPECT_TRUE(bak_taken(ok)) << ok;
  }
  // Includes a second value, a trailing comma, a leading zero, a key without a value and a raw
  // control character inside a string.
  for (std::string bad : {"", "{", "{} {}", "[1,]", "01", "{\"a\"}", "\"\x01\"", "tru", "[1] x"}) {
    EXPECT_FALSE(bak_taken(bad)) << bad;
  }
  // The parser's nesting limit shows through here: 127 nested arrays are still backed up, 128 are
  // not.
  EXPECT_TRUE(bak_taken(std::string(127, '[') + std::string(127, ']')));
  EXPECT_FALSE(bak_taken(std::string(128, '[') + std::string(128, ']')));
}

}  // namespace
}  // namespace corvalith::store
