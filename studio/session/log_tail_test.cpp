/*
 * Runs both readers on real files, rewriting the log between checks.
 */
#include "studio/session/log_tail.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "store/testing/temp_folder.hpp"

namespace corvalith::studio {
namespace {

using Lines = std::vector<std::string>;

// The unnamed stream is closed when the statement ends, so the next read sees all the bytes.
void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string numbered(const std::string& prefix, int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

TEST(LogTail, KeepsWholeLinesWithoutColourCodes) {
  store::testing::TempFolder dir;
  const auto log = dir.path() / "corvalith.log";
  // The byte FF is never valid in UTF-8 and comes back as the replacement character, EF BF BD.
  write(log, "one\r\n\x1b[32mtwo\x1b[0m\n\x1bthree\xFF\n");
  EXPECT_EQ(read_log_tail(log, 10).value(), (Lines{"one", "two", "three\xEF\xBF\xBD"}));
  EXPECT_EQ(read_log_tail(log, 1).value(), (Lines{"three\xEF\xBF\xBD"}));
  EXPECT_EQ(read_log_tail(log, 0).value(), Lines{});

  // A window that starts inside a line drops that partial line; one that
  // starts right after a line feed keeps its first line.
  write(log, std::string(500, 'a') + "\nlast\n");
  // The file has 506 bytes and the window 400, so it starts at offset 106, among the letters a.
  EXPECT_EQ(read_log_tail(log, 1).value(), (Lines{"last"}));
  write(log, std::string(395, 'a') + "\n" + std::string(399, 'b') + "\n");
  // Here 796 bytes put the start at 396, right after the line feed at 395, so all 399 letters b
  // are kept.
  EXPECT_EQ(read_log_tail(log, 1).value(), (Lines{std::string(399, 'b')}));

  EXPECT_FALSE(read_log_tail(dir.path() / "missing.log", 5));
}

TEST(LogTail, ShortLogsContinueIntoTheRolledLog) {
  store::testing::TempFolder dir;
  const auto log = dir.path() / "corvalith.log";
  const auto rolled = dir.path() / "corvalith.1.log";

  write(log, numbered("now ", 30));
  auto alone = read_log_lines(log, 200);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->size(), 30u);

  write(rolled, numbered("old ", 1000));
  auto both = read_log_lines(log, 200);
  ASSERT_TRUE(both);
  ASSERT_EQ(both->size(), 200u);
  // The current log gives 30 lines, leaving 170 for the rolled one: 831 to 1000, at indexes 0 to
  // 169.
  EXPECT_EQ(both->front(), "old 831");
  EXPECT_EQ((*both)[169], "old 1000");
  EXPECT_EQ(both->back(), "now 30");

  write(log, numbered("now ", 250));
  auto current = read_log_lines(log, 200);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->front(), "now 51");

  write(log, "");
  EXPECT_EQ(read_log_lines(log, 3).value(), (Lines{"old 998", "old 999", "old 1000"}));

  std::filesystem::remove(log);
  // The rolled log is still there, but it doesn't make up for a missing current one.
  EXPECT_FALSE(read_log_lines(log, 3));
}

}  // namespace
}  // namespace corvalith::studio
