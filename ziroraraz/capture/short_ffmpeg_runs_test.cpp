/*
 * Checks the error-output run with `/bin/sh` in FFmpeg's place: which text comes back, and which
 * error kind when the time runs out or the program can't start.
 */
#include "ziroraraz/capture/short_ffmpeg_runs.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

// A shell plays FFmpeg: what it writes to its error output is the answer.
std::expected<std::string, FfmpegRunError> run_shell(const std::string& script, std::uint32_t limit_s = 10) {
  return run_ffmpeg_capture_errors("/bin/sh", {"-c", script}, limit_s);
}

TEST(ShortFfmpegRuns, TheErrorOutputIsReadWholeWhenItIsText) {
  struct Case {
    const char* what;
    std::string script;
    std::string text;
  };
  // An exit status of 3 is still a result, as only the text counts. 20000 bytes need at least
  // three reads of 8192. The byte 0xFF never occurs in UTF-8, so the "ab" before it is dropped
  // too.
  for (const auto& c : {Case{"nothing", "exit 3", ""},
                        Case{"more than one read", "head -c 20000 /dev/zero | tr '\\0' 'e' >&2", std::string(20000, 'e')},
                        Case{"UTF-8", "printf 'caf\\303\\251\\n' >&2", "caf\xC3\xA9\n"},
                        Case{"not UTF-8", "printf 'ab\\377cd' >&2", ""}}) {
    auto r = run_shell(c.script);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(*r, c.text) << c.what;
  }
}

TEST(ShortFfmpegRuns, ARunPastItsLimitIsKilled) {
  // `exec` puts sleep in the shell's own process, so the kill ends it and closes the pipe the
  // reader waits on.
  auto r = run_shell("exec sleep 30", 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, FfmpegRunError::Kind::TimedOut);
  auto missing = run_ffmpeg_capture_errors("/nonexistent/ffmpeg", {}, 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, FfmpegRunError::Kind::StartFailed);
}

}  // namespace
}  // namespace corvalith::ziroraraz
