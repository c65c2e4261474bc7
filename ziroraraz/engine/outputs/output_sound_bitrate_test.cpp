// Each output's own sound bitrate: outputs that run at once, each asking its own AAC
// bitrate (or none), are written by a real engine at that bitrate, as the sizes of
// their sound packets in the files show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The sound's bits over its length: AAC frames of 1024 samples at 48 kHz.
double sound_kbps(const std::filesystem::path& file) {
  const auto sizes = run_command("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                                      "packet=size", "-of", "csv=p=0", file.string()});
  std::istringstream lines(sizes.out);
  double bytes = 0;
  double packets = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    bytes += std::stod(line);
    packets += 1;
  }
  const double seconds = packets * 1024 / 48000;
  return seconds > 0 ? bytes * 8 / 1000 / seconds : 0;
}

TEST(OutputSoundBitrate, OutputsRunningAtOnceEachEncodeTheirSoundAtTheirOwnBitrate) {
  ::setenv("CORVALITH_AV_FFMPEG_ENCODER", "libx264", 0);
  TempDir dir;
  // Noise apart in each channel keeps the AAC encoder at its bitrate; a tone, silence or
  // two equal channels would leave it under.
  const auto noise = dir / "noise.wav";
  ASSERT_EQ(
      run_command("/usr/bin/ffmpeg",
                  {"-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=a=0.4:r=48000:d=5:seed=1", "-f", "lavfi", "-i",
                   "anoisesrc=a=0.4:r=48000:d=5:seed=2", "-filter_complex", "[0][1]amerge=inputs=2", noise.string()})
          .code,
      0);
  EngineParams params;
  params.width = 160;
  params.height = 90;
  auto started = start_engine(params, {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  auto graph = json::parse_value(R"({"current_program_scene":"S","sources":[
    {"id":"ffmpeg_source","name":"Noise","settings":{"local_file":")" +
                                 noise.string() + R"(","looping":true}},
    {"id":"scene","name":"S","settings":{"items":[{"name":"Noise","id":1}]}}]})");
  ASSERT_TRUE(graph);
  const auto left_out = engine.apply_engine_graph(*graph);
  ASSERT_TRUE(left_out.empty()) << left_out.front();

  struct Case {
    std::string file;
    std::optional<std::uint32_t> asked;
    double want_kbps;
  };
  // None keeps the engine's own 160.
  const std::vector<Case> cases = {{"low.mkv", 128, 128}, {"high.mkv", 320, 320}, {"engine.mkv", std::nullopt, 160}};
  std::vector<OutputId> ids;
  for (const auto& c : cases) {
    OutputRequest request;
    request.sound_kbps = c.asked;
    auto id = engine.start_output({.kind = OutputTarget::Kind::Record, .path = (dir / c.file).string()}, request);
    ASSERT_TRUE(id) << engine_error_text(id.error());
    ids.push_back(*id);
  }
  // Enough sound for the bitrate to settle: wait for bytes in every file, then a while.
  for (int i = 0; i < 400; ++i) {
    bool all = true;
    for (auto id : ids) all = all && engine.recording_progress(id) && engine.recording_progress(id)->bytes > 0;
    if (all) break;
    std::this_thread::sleep_for(25ms);
  }
  std::this_thread::sleep_for(3s);
  for (auto id : ids) ASSERT_TRUE(engine.stop_output(id));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto got = sound_kbps(dir / c.file);
    EXPECT_GT(got, c.want_kbps * 0.85) << "written at " << got << " kbit/s";
    EXPECT_LT(got, c.want_kbps * 1.15) << "written at " << got << " kbit/s";
  }

  // FFmpeg would take 0 for its own default and write another bitrate than asked.
  OutputRequest none;
  none.sound_kbps = 0;
  const auto refused =
      engine.start_output({.kind = OutputTarget::Kind::Record, .path = (dir / "zero.mkv").string()}, none);
  ASSERT_FALSE(refused);
  EXPECT_NE(engine_error_text(refused.error()).find("AAC needs a bitrate above 0 kbit/s"), std::string::npos)
      << engine_error_text(refused.error());
}

}  // namespace
}  // namespace corvalith::ziroraraz
