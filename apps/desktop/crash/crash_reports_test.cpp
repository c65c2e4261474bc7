/*
 * Checks the reports from crash to clean-up with real files in a temporary folder. The first test
 * forks a child that arms the handler and faults, then the parent reads the report and plays the
 * next two starts by calling setup_crash_reports twice. The second prepares dumps with set ages
 * and looks at which ones a single start keeps.
 */
#include "apps/desktop/crash/crash_reports.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/testing/log_capture.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

using store::testing::TempFolder;

// A real fault at address 0, past the null check of a sanitizer build, which
// would end the process before the fault.
[[gnu::no_sanitize("undefined")]] void write_to_address_zero() {
  // volatile keeps the compiler from dropping the store, which has no other effect.
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

TEST(CrashReports, ACrashingProcessLeavesAReportTheNextStartNotesOnce) {
  TempFolder dir;
  const pid_t child = fork();
  if (child == 0) {
    setup_crash_reports(dir.path());
    write_to_address_zero();
    // Reached only if the write didn't fault. The child then ends with status 0, without running
    // the rest of the tests, and the WIFSIGNALED check fails.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);  // the crash takes its course after the report

  const auto reports = list_crash_dumps(dir.path() / "crashes");
  ASSERT_EQ(reports.size(), 1U);
  const std::string name = reports[0].filename().string();
  EXPECT_TRUE(name.starts_with("corvalith ")) << name;
  const std::string text = store::testing::read_all(reports[0]);
  EXPECT_NE(text.find("signal: 11 (SIGSEGV)"), std::string::npos);
  EXPECT_NE(text.find("fault address: 0"), std::string::npos);
  EXPECT_NE(text.find("  rip 0x"), std::string::npos);
  EXPECT_NE(text.find("\nstack: "), std::string::npos);
  EXPECT_NE(text.find("desktop_tests"), std::string::npos);  // the module list names the program

  {
    base::testing::LogCapture log("corvalith::crash");
    // The child's handler and context ended with the child, so here the parent goes through setup
    // as a new start would.
    setup_crash_reports(dir.path());
    const auto seen = dir.path() / "crashes" / (name.substr(0, name.size() - 4) + " seen.dmp");
    EXPECT_TRUE(std::filesystem::exists(seen));
    EXPECT_TRUE(log.contains("error Corvalith crashed last time: a crash report was saved file=" + seen.string()));
  }
  base::testing::LogCapture again("corvalith::crash");
  // The report now ends in " seen.dmp", which note_earlier_reports passes over.
  setup_crash_reports(dir.path());
  EXPECT_FALSE(again.contains("crashed last time"));
}

TEST(CrashReports, OnlyTheFiveNewestDumpsAreKeptAndOtherFilesAreLeftAlone) {
  TempFolder dir;
  const auto crashes = dir.path() / "crashes";
  const auto now = std::filesystem::file_time_type::clock::now();
  // Ages run from 10 hours for i = 0 down to 4 hours for i = 6. Odd ones are already marked as
  // seen, so both kinds count towards the limit.
  for (int i = 0; i < 7; ++i) {
    const auto p = crashes / ("corvalith 1 " + std::to_string(i) + (i % 2 ? " seen.dmp" : ".dmp"));
    store::testing::write_plain(p, "x");
    std::filesystem::last_write_time(p, now - std::chrono::hours(10 - i));
  }
  // The ending is compared with case, so "a.DMP" isn't a dump, and ".dmp" has nothing before its
  // ending.
  store::testing::write_plain(crashes / "a.DMP", "x");
  store::testing::write_plain(crashes / ".dmp", "x");
  store::testing::write_plain(crashes / "x.dmp", "x");  // a one-letter name is a dump too
  std::filesystem::last_write_time(crashes / "x.dmp", now - std::chrono::hours(20));
  {
    base::testing::LogCapture quiet;
    // Eight dumps are found, so the three oldest go: x.dmp at 20 hours, then numbers 0 and 1.
    // Pruning comes before the armed-once check, so it works even if an earlier test armed this
    // process.
    setup_crash_reports(dir.path());
  }
  std::vector<std::string> left;
  for (const auto& p : list_crash_dumps(crashes)) left.push_back(p.filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{"corvalith 1 2 seen.dmp", "corvalith 1 3 seen.dmp",
                                            "corvalith 1 4 seen.dmp", "corvalith 1 5 seen.dmp",
                                            "corvalith 1 6 seen.dmp"}));
  EXPECT_TRUE(std::filesystem::exists(crashes / "a.DMP"));
  EXPECT_TRUE(std::filesystem::exists(crashes / ".dmp"));
}

}  // namespace
}  // namespace corvalith::desktop
