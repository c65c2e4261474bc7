/*
 * Runs real system programs through run_tool_ffmpeg on a small runtime and checks the outputs and
 * exit code, both kinds of failure, and the end of the child once its task is dropped. It needs
 * /bin/sh and /bin/sleep.
 */
#include "engine/ffmpeg/tool_ffmpeg.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

// Asks for content, not existence: the shell creates the file for the redirection before echo
// writes to it, so a file that exists may still be empty.
bool has_text(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return !ec && size > 0;
}

class ToolFfmpegTest : public ::testing::Test {
 protected:
  // Blocks the test until the task ends and unwraps block_on's own result, leaving the tool's
  // result to the test.
  template <class T>
  T run(async::Task<T> task) {
    auto out = async::block_on(runtime_.executor(), std::move(task));
    EXPECT_TRUE(out.has_value());
    return std::move(*out);
  }
  async::Runtime runtime_{async::RuntimeOptions{.workers = 2, .blocking_threads = 2}};
};

TEST_F(ToolFfmpegTest, BothOutputsAndTheExitCodeComeBackAndTheArgumentsReachNoShell) {
  // sh takes the word after the script as $0 and the next as $1, so "$(x); y" comes back unchanged
  // when no other shell has parsed it on the way.
  auto ran = run(run_tool_ffmpeg({.program = "/bin/sh",
                                  .args = {"-c", "printf out; printf 'err:%s' \"$1\" >&2; exit 3", "sh", "$(x); y"},
                                  .limit = 60s,
                                  .max_out = 2}));
  ASSERT_TRUE(ran.has_value()) << to_text(ran.error());
  EXPECT_EQ(ran->exit_code, 3);
  EXPECT_EQ(std::string(ran->out.begin(), ran->out.end()), "ou");  // kept up to max_out
  EXPECT_EQ(ran->err, "err:$(x); y");
}

TEST_F(ToolFfmpegTest, ARunPastItsLimitIsStoppedAndAMissingProgramDoesNotStart) {
  auto slow = run(run_tool_ffmpeg({.program = "/bin/sleep", .args = {"30"}, .limit = 200ms}));
  ASSERT_FALSE(slow.has_value());
  EXPECT_EQ(slow.error().kind, ToolRunFailure::Kind::TimedOut);
  auto missing = run(run_tool_ffmpeg({.program = "/nowhere/ffmpeg", .limit = 60s}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, ToolRunFailure::Kind::StartFailed);
}

TEST_F(ToolFfmpegTest, AnAbandonedRunIsKilled) {
  store::testing::TempFolder dir;
  const auto pid_file = dir.path() / "pid";
  // Dropped as soon as the child has said who it is.
  auto abandon = [](std::filesystem::path pid_file) -> async::Task<bool> {
    // exec lets sleep take over the shell's process, so the pid in the file is that of the very
    // child that has to be killed.
    auto running = run_tool_ffmpeg({.program = "/bin/sh",
                                    .args = {"-c", "echo $$ > \"$1\"; exec sleep 30", "sh", pid_file.string()},
                                    .limit = 600s});
    auto started = [](std::filesystem::path file) -> async::Task<void> {
      // At most 3000 waits of 10 ms, about 30 seconds, for the pid to appear.
      for (int i = 0; i < 3000 && !has_text(file); ++i) {
        co_await async::sleep_for(10ms);
      }
    };
    auto raced = async::first_of(std::move(running), started(pid_file));
    auto outcome = co_await std::move(raced);
    // Index 1 is the `started` task: the pid was written while the run was still going.
    co_return outcome.index() == 1;
  };
  EXPECT_TRUE(run(abandon(pid_file)));
  int pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  // The kill happens on a blocking thread that looks at the flag between waits, so the child may
  // still be there when the task returns.
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  // Signal 0 delivers nothing and just asks whether the pid exists. A killed child that nobody has
  // waited for still exists, so this needs the wait in run_blocking as well as the kill.
  EXPECT_NE(::kill(pid, 0), 0);
}

}  // namespace
}  // namespace corvalith::engine
