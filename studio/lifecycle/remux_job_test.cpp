/*
 * Checks the remux from the naming of its target and its arguments to real runs of FFmpeg on a
 * generated and a broken file. The runs go through the process-wide status: a test starts a remux,
 * waits in wait_until_done and reads the outcome. The generated clip needs ffmpeg and ffprobe on
 * the command path.
 */
#include "studio/lifecycle/remux_job.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Polls 1000 times, 10 ms apart, so for about ten seconds. After that it answers the status as it
// stands, and a stuck remux fails the checks instead of hanging the test.
json::Value wait_until_done() {
  for (int i = 0; i < 1000; ++i) {
    auto s = remux_status();
    if (s.is_object() && s["done"].get<bool>()) return s;
    std::this_thread::sleep_for(10ms);
  }
  return remux_status();
}

TEST(RemuxJob, TheTargetIsTheFirstFreeMp4BesideTheSource) {
  store::testing::TempFolder dir;
  const auto clip = dir.path() / "clip.mkv";
  EXPECT_EQ(remux_target_path(clip), dir.path() / "clip.mp4");
  store::testing::write_plain(dir.path() / "clip.mp4", "");
  store::testing::write_plain(dir.path() / "clip (2).mp4", "");
  EXPECT_EQ(remux_target_path(clip), dir.path() / "clip (3).mp4");
  // A leading dot belongs to the stem, so ".mkv" has no extension to replace.
  EXPECT_EQ(remux_target_path(dir.path() / ".mkv"), dir.path() / ".mkv.mp4");
}

TEST(RemuxJob, EveryPathReachesFfmpegAsAFileUrl) {
  // The names are relative on purpose: "file:/" below holds only if they were made absolute.
  const auto args = remux_arguments("-y.mkv", false, "-f.mp4");
  int files = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].find(".mkv") != std::string::npos || args[i].find(".mp4") != std::string::npos) {
      EXPECT_TRUE(args[i].starts_with("file:/")) << args[i];
      ++files;
    }
  }
  // Catches a path that is missing from the arguments, which the loop alone would let pass.
  EXPECT_EQ(files, 2);
  const auto at = std::find(args.begin(), args.end(), "-protocol_whitelist");
  ASSERT_NE(at, args.end());
  EXPECT_EQ(*(at + 1), "file");
}

TEST(RemuxJob, AFileNamedLikeAnOptionIsRemuxedAsAFile) {
  store::testing::TempFolder dir;
  // A recording whose name FFmpeg would take for an option if it were passed bare.
  const auto source = dir.path() / "-y.mkv";
  ASSERT_TRUE(run("ffmpeg -v error -f lavfi -i testsrc=size=160x90:rate=30:duration=1 -c:v libx264 -preset ultrafast "
                  "'file:" + source.string() + "'"));
  auto target = start_remux({source});
  ASSERT_TRUE(target) << target.error();
  EXPECT_EQ(*target, dir.path() / "-y.mp4");
  const auto status = wait_until_done();
  EXPECT_TRUE(status["error"].is_null()) << status["error"];
  EXPECT_EQ(status["percent"].get<double>(), 100.0);
  EXPECT_TRUE(run("ffprobe -v error 'file:" + target->string() + "' > /dev/null"));

  // The refusals change nothing: one remux at a time, and nothing to do.
  set_remux_status(json::Value{{"done", false}, {"from", "x"}});
  auto second = start_remux({source});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "A remux is already running; wait for it to end.");
  // start_remux looks for a running remux before it looks at the sources, so the status must read
  // done for the empty list to get its own refusal.
  set_remux_status(json::Value{{"done", true}});
  auto none = start_remux({});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Nothing to remux.");
  EXPECT_EQ(remux_status(), (json::Value{{"done", true}}));
}

TEST(RemuxJob, AFileThatIsNoRecordingEndsWithAnError) {
  store::testing::TempFolder dir;
  const auto source = dir.path() / "broken.mkv";
  store::testing::write_plain(source, "not a video");
  ASSERT_TRUE(start_remux({source}));
  const auto status = wait_until_done();
  EXPECT_TRUE(status["error"].is_string());
  // The target may be absent or empty, but not hold anything.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "broken.mp4") &&
               std::filesystem::file_size(dir.path() / "broken.mp4") > 0);
}

}  // namespace
}  // namespace corvalith::studio
