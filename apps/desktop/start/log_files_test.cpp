/*
 * Checks how log records are shaped, queued, written and limited, from single pieces up to a whole
 * logging start. The capped file is tested directly on disk: what it keeps is read back from the
 * current and the old name after each scene. The queue test runs the writer loop on a thread of
 * its own, with a callback that collects lines in place of a file. The warning limit takes its
 * times as arguments, so a minute passes without waiting. The last test runs the real setup and
 * reads the file it made.
 */
#include "apps/desktop/start/log_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include <spdlog/spdlog.h>

#include "base/log.hpp"
#include "base/testing/log_capture.hpp"
#include "base/testing/open_descriptors.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

using store::testing::TempFolder;
using namespace std::chrono_literals;

TEST(LogFiles, TheFileRollsOverBeforeALineWouldTakeItPastTheLimit) {
  TempFolder dir;
  const auto log = dir.path() / "corvalith.log";
  const auto old = dir.path() / "corvalith.1.log";
  {
    std::ofstream(old) << "oldest\n";
    CappedLogFile file(log, old, 100);
    // 59 + 1 and 39 + 1 bytes fill the 100 exactly; "c\n" would make 102, so it starts a new file.
    file.write(std::string(59, 'a') + "\n");
    file.write(std::string(39, 'b') + "\n");  // exactly 100 bytes: stays
    file.write("c\n");
    file.flush();
    // Opened close-on-exec, also again after the roll-over: a child never holds it.
    std::size_t found = 0;
    for (const auto& d : base::testing::open_descriptors()) {
      if (d.target != log.string()) continue;
      ++found;
      EXPECT_TRUE(d.close_on_exec);
    }
    EXPECT_EQ(found, 1u);
  }
  // "oldest" is gone: a roll-over replaces the old file and doesn't append to it, so at most one
  // earlier file is kept.
  EXPECT_EQ(store::testing::read_all(old), std::string(59, 'a') + "\n" + std::string(39, 'b') + "\n");
  EXPECT_EQ(store::testing::read_all(log), "c\n");
  // A file at the limit when the writer opens is moved aside at once.
  std::ofstream(log, std::ios::trunc) << std::string(100, 'x');
  {
    CappedLogFile file(log, old, 100);
    // An empty file takes a line longer than the limit; the next line rolls over.
    file.write(std::string(150, 'y'));
    file.write("z\n");
  }
  // The x's had this name first; the roll-over before "z" put the y's in their place.
  EXPECT_EQ(store::testing::read_all(old), std::string(150, 'y'));
  EXPECT_EQ(store::testing::read_all(log), "z\n");
}

TEST(LogFiles, AFileThatCannotMoveAsideIsEmptiedAndOneThatCannotOpenIsTriedAgain) {
  TempFolder dir;
  const auto log = dir.path() / "corvalith.log";
  const auto old = dir.path() / "corvalith.1.log";
  // The old name is a folder that holds a file: neither removed nor replaced.
  std::filesystem::create_directories(old / "in-the-way");
  {
    CappedLogFile file(log, old, 10);
    file.write("12345678\n");
    // 9 + 4 bytes would pass the limit of 10. The move fails on the folder that isn't empty, so
    // the first line is given up to keep the bound.
    file.write("abc\n");
  }
  EXPECT_EQ(store::testing::read_all(log), "abc\n") << "never past the limit, even when the move fails";

  const auto later = dir.path() / "later";
  CappedLogFile file(later / "corvalith.log", later / "corvalith.1.log", 100);
  EXPECT_FALSE(file.write("lost\n"));
  // Once the folder exists, the same object opens its file on the next write; the line refused
  // before is not kept for later.
  std::filesystem::create_directories(later);
  EXPECT_TRUE(file.write("kept\n"));
  file.flush();
  EXPECT_EQ(store::testing::read_all(later / "corvalith.log"), "kept\n");
}

TEST(LogFiles, RecordsReadAsTheLogScanExpects) {
  const auto when = std::chrono::sys_days{std::chrono::March / 1 / 2025} + 18h + 4min + 5s + 123456us;
  // The level comes in already padded to five characters, which gives the two spaces before INFO.
  EXPECT_EQ(format_log_record(when, " INFO", "corvalith", "Corvalith starting version=\"4.1.1\" pid=4242"),
            "2025-03-01T18:04:05.123456Z  INFO corvalith: Corvalith starting version=\"4.1.1\" pid=4242\n");
  // Terminal controls are written out; line breaks and other text stay.
  EXPECT_EQ(format_log_record(when, "ERROR", "ziroraraz::engine", "a\x1b[31mred\x07\x08\x0c\x7f \xc2\x85 é\nnext"),
            "2025-03-01T18:04:05.123456Z ERROR ziroraraz::engine: a\\x1b[31mred\\x07\\x08\\x0c\\x7f \\u{85} é\nnext\n");
}

TEST(LogFiles, LostLinesAreCountedInTheOutputAfterItsNextLine) {
  LogOutput out;
  // Room for one line, and no writer is running yet: "first" fills the queue and exactly ten lines
  // are dropped.
  out.queue = std::make_shared<LogQueue>(1);
  out.write("first\n");
  for (int k = 0; k < 10; ++k) out.write("lost\n");
  std::vector<std::string> written;
  std::thread writer([&] { run_log_writer(out, [&](std::string_view l) { written.emplace_back(l); }, [] {}); });
  flush_log(out.queue);
  // Closing lets the writer's loop end, so the join returns; only after the join may this thread
  // read `written`.
  out.queue->close();
  writer.join();
  EXPECT_EQ(written, (std::vector<std::string>{"first\n", "10 log lines were dropped (the log couldn't keep up)\n"}));
}

TEST(LogFiles, NoiseRemovalWarningsAreKeptToOneAMinute) {
  NoiseWarningLimit limit(60s);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(limit.allow(true, "ziroraraz::afx", t0));
  EXPECT_FALSE(limit.allow(true, "ziroraraz::afx", t0 + 10s));
  EXPECT_FALSE(limit.allow(true, "ziroraraz::afx", t0 + 59s));
  EXPECT_TRUE(limit.allow(false, "ziroraraz::afx", t0 + 30s)) << "only warnings are held back";
  EXPECT_TRUE(limit.allow(true, "ziroraraz::engine", t0 + 30s)) << "only the noise removal's";
  EXPECT_FALSE(limit.allow(true, "ziroraraz::afx", t0 - 1s)) << "a clock going back is no time passed";
  {
    base::testing::LogCapture logs("corvalith::log_limit");
    report_left_out_warnings(limit);
    report_left_out_warnings(limit);  // nothing held back since
    // Three were held back: at 10 s, 59 s and -1 s. The two allowed at 30 s don't count, and the
    // first report sets the count back to zero.
    EXPECT_EQ(logs.lines(), std::vector<std::string>{
                                "info the noise removal reported possible clipping (one warning a minute is kept) "
                                "left_out=3"});
  }
  // The minute runs from the last warning let through, not from those refused, and its end at
  // exactly 60 s already allows the next.
  EXPECT_TRUE(limit.allow(true, "ziroraraz::afx", t0 + 60s));
}

TEST(LogFiles, TheFirstRecordOfARunAndAFolderInTheWay) {
  // init_logging changes the process-wide default logger, so the earlier one is put back at the
  // end for the tests that follow.
  const auto previous = spdlog::default_logger();
  TempFolder dir;
  const auto outputs = init_logging(dir.path(), false);
  ASSERT_TRUE(outputs.file);
  base::log_warn(base::LogTarget{"ziroraraz::engine"}, "a warning");
  // Records reach the file through the queue, so it must be flushed before the file is read.
  flush_log(outputs.file->queue);
  const auto text = store::testing::read_all(dir.path() / "logs" / "corvalith.log");
  // The whole text has to match: the starting record comes first and nothing but the warning
  // follows it.
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z  INFO corvalith: Corvalith starting )"
                                                R"(version="[^"]+" pid=\d+\n)"
                                                R"(\S+Z  WARN ziroraraz::engine: a warning\n)")))
      << text;

  TempFolder blocked;
  std::ofstream(blocked.path() / "logs") << "a file, not a folder";
  // A plain file has the folder's name, so there is no file output, yet setup returns and logging
  // can still be called.
  const auto none = init_logging(blocked.path(), false);
  EXPECT_FALSE(none.file);
  base::log_info("the program runs on");
  spdlog::set_default_logger(previous);
}

}  // namespace
}  // namespace corvalith::desktop
