/*
 * Exercises the crash hook in two ways. Most checks run in the test process: run_crash_hook is
 * called directly, so it returns once the previous handler does, and the descriptions are read
 * inside catch blocks. The death test ends a real child process through std::terminate and then
 * reads the log file that child left behind. The hook's state and the terminate handler are
 * process-wide, so the first test puts both back before it ends.
 */
#include "apps/desktop/crash/crash_hook.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "apps/desktop/window/window_failure.hpp"
#include "base/testing/log_capture.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

// A terminate handler is a plain function pointer and can't capture, so the count is kept outside
// the test.
int previous_calls = 0;
void previous_handler() { ++previous_calls; }

TEST(CrashHook, WritesTheRecordGivesUpAStuckFlushAndCallsThePreviousHandler) {
  const std::terminate_handler original = std::set_terminate(&previous_handler);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  int flushes = 0;
  // A writer that never answers until the test lets it go.
  install_crash_hook(
      [&] {
        std::unique_lock lock(m);
        ++flushes;
        cv.wait(lock, [&] { return release; });
      },
      std::chrono::milliseconds(50));
  // By now on_terminate is the current handler, so this call replaces the flush and leaves
  // previous_handler stored. Both flushes add to the same counter, so a count of 1 means just one
  // of them ran.
  install_crash_hook(
      [&] {
        std::unique_lock lock(m);
        ++flushes;
        cv.wait(lock, [&] { return release; });
      },
      std::chrono::milliseconds(50));  // installing again keeps the first previous handler
  {
    base::testing::LogCapture log;
    run_crash_hook();
    EXPECT_TRUE(log.contains("error [corvalith] Corvalith stopped unexpectedly info=terminate called without an "
                             "active exception trace="));
  }
  EXPECT_EQ(previous_calls, 1);
  {
    std::lock_guard lock(m);
    EXPECT_EQ(flushes, 1);
    release = true;
  }
  cv.notify_all();
  install_crash_hook();  // no flush left behind that points into this test
  std::set_terminate(original);
}

TEST(CrashHook, DescribesTheExceptionInFlight) {
  try {
    throw std::runtime_error("disk on fire");
  } catch (...) {
    EXPECT_EQ(termination_description(), "uncaught exception: disk on fire");
  }
  try {
    throw 42;
  } catch (...) {
    EXPECT_EQ(termination_description(), "uncaught exception of an unknown type");
  }
  // A newline is written only between frames, so finding one means at least two frames.
  EXPECT_NE(current_backtrace().find('\n'), std::string::npos);
}

[[noreturn]] void raise_error(const char* what) { throw std::runtime_error(what); }

// The exception leaves a noexcept function: the process terminates.
void stop_with(const char* what) noexcept { raise_error(what); }

TEST(CrashHookDeathTest, TheRecordIsInTheLogFileBeforeTheUsualHandlerRuns) {
  store::testing::TempFolder dir;
  const auto path = dir.path() / "corvalith.log";
  // The statement runs in a child process, so its default logger and its hook don't reach the
  // other tests. The matched text comes from the standard library's own terminate handler, which
  // shows that the hook handed over to it.
  EXPECT_DEATH(
      {
        auto logger = spdlog::basic_logger_mt("crash-file", path.string());
        spdlog::set_default_logger(logger);
        install_crash_hook();
        stop_with("the encoder thread gave up");
      },
      "what\\(\\):  the encoder thread gave up");
  std::stringstream text;
  // abort doesn't flush buffered output, so the record is in the file because the hook flushed
  // before it handed over.
  text << std::ifstream(path).rdbuf();
  EXPECT_NE(text.str().find("Corvalith stopped unexpectedly info=uncaught exception: the encoder thread gave up trace="),
            std::string::npos)
      << text.str();
}

TEST(WindowFailure, IsLoggedAsAnError) {
  base::testing::LogCapture log;
  log_window_failure("no display");
  EXPECT_TRUE(log.contains("error [corvalith] couldn't open the window error=no display"));
}

}  // namespace
}  // namespace corvalith::desktop
