/*
 * Runs the marker code on real files in temporary folders. A typical test plants a leftover
 * through write(), hands the folder to MarkerRecord::start() or check_running_marker(), and
 * compares the answer and the files on disk. The two table tests take a new folder for each row,
 * so no row sees a marker that another one left or wrote.
 */
#include "engine/running_marker.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "base/json/json.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

// The parent folders come first because an ofstream doesn't create them, and leftovers such as
// "studio/session.json" need one.
void write(const std::filesystem::path& p, std::string_view text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(RunningMarker, SafeModeDecision) {
  struct Case {
    const char* name;
    const char* leftover;  // relative path of a marker left from before, or ""
    bool safe_switch;
    bool active, offer, unclean;
    std::optional<std::string_view> reason;
  };
  // The last row sets the precedence: with both the switch and a leftover, unclean_exit is still
  // reported, but the reason is the switch's and nothing is offered.
  const Case kCases[] = {
      {"clean quit", "", false, false, false, false, std::nullopt},
      {"session backup left", "studio/session.json.bak", false, true, true, true, kUncleanExitReason},
      {"running left", "running.json", false, true, true, true, kUncleanExitReason},
      {"switch after clean quit", "", true, true, false, false, kSafeModeSwitchReason},
      {"switch after unclean end", "running.json.bak", true, true, false, true, kSafeModeSwitchReason},
  };
  for (const auto& c : kCases) {
    store::testing::TempFolder dir;
    if (*c.leftover) write(dir.path() / c.leftover, "{}");
    MarkerRecord record;
    record.start(dir.path(), c.safe_switch);
    auto state = record.safe_mode();
    EXPECT_EQ(state.active, c.active) << c.name;
    EXPECT_EQ(state.offer, c.offer) << c.name;
    EXPECT_EQ(state.unclean_exit, c.unclean) << c.name;
    EXPECT_EQ(state.plugins_disabled, c.active) << c.name;
    EXPECT_EQ(state.reason, c.reason ? std::optional<std::string>(*c.reason) : std::nullopt) << c.name;
    // This run's marker is written whatever was found.
    auto mine = json::from_text<RunningMarker>(std::string(std::istreambuf_iterator<char>(
        std::ifstream(dir.path() / "running.json").rdbuf()), {}));
    // An ASSERT leaves the whole test, which keeps the next line from reading through an empty
    // result.
    ASSERT_TRUE(mine) << c.name;
    EXPECT_EQ(mine->pid, static_cast<std::uint32_t>(::getpid()));
  }
}

TEST(RunningMarker, CheckFindsAnyOfTheFourMarkersAndWritesNothing) {
  struct Case {
    const char* leftover;  // or "" for an empty folder
    bool found;
  };
  const Case kCases[] = {
      {"", false},
      {"running.json", true},
      {"running.json.bak", true},
      {"studio/session.json", true},
      {"studio/session.json.bak", true},
      {"session.json", false},  // the session marker counts only in "studio"
      {"studio/running.json", false},
  };
  for (const auto& c : kCases) {
    store::testing::TempFolder dir;
    if (*c.leftover) write(dir.path() / c.leftover, "{}");
    EXPECT_EQ(check_running_marker(dir.path()), c.found) << c.leftover;
    // Only the "running.json" row may have that file afterwards, because it was planted there; in
    // the other rows its presence would mean that the check wrote a marker.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "running.json"), std::string_view(c.leftover) == "running.json")
        << c.leftover;
  }
  store::testing::TempFolder dir;
  // A missing folder counts as a clean start and must not be created by the check.
  EXPECT_FALSE(check_running_marker(dir.path() / "not-there"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "not-there"));
}

TEST(RunningMarker, PreviousMarkerComesFromTheBackupWhenDamaged) {
  store::testing::TempFolder dir;
  // The main file exists but doesn't parse, so the pid of 42 can only come from the backup.
  write(dir.path() / "running.json", "{not json");
  write(dir.path() / "running.json.bak", R"({"pid":42,"started_at_ms":5,"version":"0.0.9"})");
  MarkerRecord record;
  record.start(dir.path(), false);
  ASSERT_TRUE(record.previous());
  EXPECT_EQ(record.previous()->pid, 42u);
  EXPECT_TRUE(record.safe_mode().active);
}

TEST(RunningMarker, InactiveStateHasSevenFalseMembersAndNoReason) {
  // The exact text pins the member order too, and shows that an unset reason is left out, not
  // written as null.
  EXPECT_EQ(json::to_text(SafeModeState{}),
            R"({"unclean_exit":false,"active":false,"offer":false,"collection_pending":false,)"
            R"("plugins_disabled":false,"vsts_disabled":false,"auto_start_disabled":false})");
}

TEST(RunningMarker, CleanEndRemovesTheMarkerAndItsBackup) {
  store::testing::TempFolder dir;
  MarkerRecord record;
  record.start(dir.path(), false);
  record.start(dir.path(), false);  // leaves a .bak beside it
  record.clear();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "running.json"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "running.json.bak"));
  // A new record carries no state over, so Safe Mode staying off here depends on the emptied
  // folder alone.
  MarkerRecord next;
  next.start(dir.path(), false);
  EXPECT_FALSE(next.safe_mode().active);
}

}  // namespace
}  // namespace corvalith::engine
