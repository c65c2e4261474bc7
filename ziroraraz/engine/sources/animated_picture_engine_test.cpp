// An animated GIF in a scene, through the engine handle: the program picture shows
// its frames in turn, and comes round to the first again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The centre pixel's strongest channel: 'r' or 'b'.
char centre(MediaEngine& engine) {
  // With no picture yet the answer is '?', so the polling below simply goes on.
  auto img = engine.program_picture();
  if (!img) return '?';
  // Four bytes a pixel, row by row: at 64x36 the centre is row 18, column 32, which starts at byte
  // (18 * 64 + 32) * 4 = 4,736.
  const auto* p = img->bytes.data() + (static_cast<std::size_t>(img->height / 2) * img->width + img->width / 2) * 4;
  if (p[0] > 200 && p[2] < 60) return 'r';
  if (p[2] > 200 && p[0] < 60) return 'b';
  return '?';
}

bool within(std::chrono::milliseconds limit, const std::function<bool()>& pred) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last look, in case the change came during the final sleep.
  return pred();
}

TEST(AnimatedPictureInEngine, TheSceneShowsEachFrameInTurn) {
  // The process id keeps test runs at the same time out of each other's files.
  const auto dir = fs::temp_directory_path() / ("corvalith-animated-engine-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto file = dir / "red-blue.gif";
  // 0.2 s red, then 0.2 s blue.
  const auto cmd = "ffmpeg -v error -y -f lavfi -i 'color=c=red:s=64x36:r=5:d=0.2' -f lavfi -i "
                   "'color=c=blue:s=64x36:r=5:d=0.2' -filter_complex '[0:v][1:v]concat=n=2:v=1' '" +
                   file.string() + "'";
  // Needs ffmpeg on the path; without it the test stops here and shows the command.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EngineParams params;
  params.width = 64;
  params.height = 36;
  params.fps = 30;
  auto started = start_engine(params, {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  auto graph = json::parse_value(R"({"current_program_scene":"S","sources":[
    {"id":"image_source","name":"Gif","settings":{"file":")" + file.string() + R"("}},
    {"id":"scene","name":"S","settings":{"items":[{"name":"Gif","id":1}]}}]})");
  ASSERT_TRUE(graph);
  const auto left_out = engine.apply_engine_graph(*graph);
  ASSERT_TRUE(left_out.empty()) << left_out.front();
  // Blue first shows that the second frame is reached, red after it that the animation came round,
  // and blue again that it goes on. Each frame lasts 0.2 s, about 6 program frames at 30 fps, so a
  // look every 10 ms doesn't easily miss one.
  EXPECT_TRUE(within(2s, [&] { return centre(engine) == 'b'; }));
  EXPECT_TRUE(within(2s, [&] { return centre(engine) == 'r'; }));
  EXPECT_TRUE(within(2s, [&] { return centre(engine) == 'b'; }));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::ziroraraz
