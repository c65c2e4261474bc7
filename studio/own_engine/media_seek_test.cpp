// A media file playing in a real engine moved to a position: the player's own
// clock reports where it went, a position before the start plays from the start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "studio/own_engine/own_engine.hpp"
#include "studio/own_engine/source_views.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::studio {
namespace {

namespace fs = std::filesystem;
using testing::stage_of;

class MediaSeek : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / fmt::format("corvalith-seek-{}", ::getpid());
    fs::create_directories(dir_);
    clip_ = dir_ / "clip.mkv";
    // Ten seconds, played once: without a seek its clock only moves forward.
    auto made = ziroraraz::ChildProcess::start(
        {"/usr/bin/ffmpeg",
         {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=64x36:r=25:d=10", "-c:v",
          "ffv1", clip_.string()}});
    ASSERT_TRUE(made);
    ASSERT_EQ(made->wait(), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string collection() const {
    return fmt::format(
        R"({{"current_program_scene":"Main","current_scene":"Main","sources":[
  {{"id":"ffmpeg_source","versioned_id":"ffmpeg_source","name":"Clip","settings":{{"local_file":"{}","looping":false}}}},
  {{"id":"scene","versioned_id":"scene","name":"Main","settings":{{"id_counter":1,"items":[{{"name":"Clip","id":1}}]}}}}]}})",
        clip_.string());
  }

  fs::path dir_;
  fs::path clip_;
};

// Polls the player until it reports a time inside [low, high] ms or `wait` passes.
// Only an open player counts: before it opens the status reads stopped at 0.
bool lands_between(Stage& stage, std::int64_t low, std::int64_t high, std::int64_t& seen,
                   std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < until) {
    if (auto status = media_status(stage, "Clip"); status && status->duration_ms > 0) {
      seen = status->time_ms;
      if (seen >= low && seen <= high) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(MediaSeek, MovesThePlayerAndCountsANegativePositionAsTheStart) {
  auto stage = stage_of(collection(), Canvas{64, 36, 30});
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  std::int64_t seen = -1;
  ASSERT_TRUE(lands_between(*stage, 0, 3000, seen, std::chrono::seconds(10))) << "the clip never reported a time";

  // Forward well past where it plays now, then back twice: playing on alone
  // reaches none of these in time.
  auto sought = seek_media_source(*stage, "Clip", 7000);
  ASSERT_TRUE(sought) << sought.error().text;
  EXPECT_EQ(sought->duration_ms / 1000, 10);
  EXPECT_TRUE(lands_between(*stage, 7000, 8500, seen)) << "last time " << seen;
  ASSERT_TRUE(seek_media_source(*stage, "Clip", 3000));
  EXPECT_TRUE(lands_between(*stage, 3000, 4500, seen)) << "last time " << seen;
  ASSERT_TRUE(seek_media_source(*stage, "Clip", -500));
  EXPECT_TRUE(lands_between(*stage, 0, 1500, seen)) << "last time " << seen;
}

TEST_F(MediaSeek, AnUnknownSourceIsNamed) {
  auto stage = stage_of(collection(), Canvas{64, 36, 30});
  ASSERT_TRUE(running_engine(*stage));
  auto sought = seek_media_source(*stage, "Nope", 100);
  ASSERT_FALSE(sought);
  EXPECT_EQ(sought.error().text, "There's no source called \"Nope\".");
}

}  // namespace
}  // namespace corvalith::studio
