// The program picture recorded end to end: the engine composes on lavapipe, its
// outputs encode through real FFmpeg children, and the files are looked at with
// ffprobe and a decoded frame; a stream output beside it hands its tags to a sink and
// a replay output keeps the last second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/json/json.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/encode/recording/replay_save.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

// A red canvas with a green box in its top-left quarter.
constexpr std::string_view kScene = R"({
  "current_program_scene": "Main",
  "sources": [
    {"id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":320,"height":180}},
    {"id":"color_source_v3","name":"Green","settings":{"color":4278255360,"width":160,"height":90}},
    {"id":"scene","name":"Main","settings":{"items":[{"name":"Red","id":1},{"name":"Green","id":2,"pos":{"x":0,"y":0}}]}}
  ]})";

TEST(EngineRecording, TheProgramIsRecordedAndStreamedWhileTheEngineRuns) {
  // Only libx264 is here: naming it spares the test the probe of the hardware encoders.
  ::setenv("CORVALITH_AV_FFMPEG_ENCODER", "libx264", 0);
  EngineParams params;
  params.width = 320;
  params.height = 180;
  params.fps = 30;
  auto started = start_engine(params, {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  auto document = json::parse_value(kScene);
  ASSERT_TRUE(document);
  EXPECT_TRUE(engine.apply_engine_graph(*document).empty());

  TempDir dir;
  const auto path = dir / "program.mp4";
  std::mutex tags_lock;
  std::vector<StreamTag> tags;
  OutputTarget stream{.kind = OutputTarget::Kind::Stream};
  stream.sink = [&](const StreamTag& t) {
    std::lock_guard g(tags_lock);
    tags.push_back(t);
  };
  auto record = engine.start_output({.kind = OutputTarget::Kind::Record, .path = path.string()}, {});
  ASSERT_TRUE(record) << engine_error_text(record.error());
  auto streaming = engine.start_output(stream, {.width = 160, .height = 90});
  ASSERT_TRUE(streaming) << engine_error_text(streaming.error());
  EXPECT_EQ(*streaming, *record + 1);
  auto replay = engine.start_output({.kind = OutputTarget::Kind::Replay, .seconds = 1}, {});
  ASSERT_TRUE(replay) << engine_error_text(replay.error());
  EXPECT_EQ(engine_error_text(engine.save_replay(*replay).error()), "the replay buffer has nothing kept yet");
  EXPECT_EQ(engine_error_text(engine.save_replay(999).error()), "there's no output 999");

  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  // A mark needs the file's writer, which opens with FFmpeg's first packet: on a busy
  // machine that may take a moment.
  std::expected<void, EngineError> marked = std::unexpected(message_error("not tried"));
  for (int i = 0; i < 100 && !marked; ++i) {
    marked = engine.add_chapter_mark(*record, "intro");
    if (!marked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(marked) << engine_error_text(marked.error());
  const auto first_file = engine.recording_progress(*record);
  ASSERT_TRUE(first_file);
  EXPECT_GT(first_file->bytes, 0U);
  EXPECT_FALSE(first_file->next_file_waiting);
  EXPECT_FALSE(engine.recording_progress(*streaming)) << "a stream records no file";
  EXPECT_FALSE(engine.recording_progress(999));
  const auto second = dir / "program-2.mkv";
  ASSERT_TRUE(engine.split_recording(*record, second.string()));  // at the next key frame
  for (int i = 0; i < 200 && std::filesystem::file_size(second) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::optional<RecordingProgress> in_second;
  for (int i = 0; i < 100; ++i) {
    in_second = engine.recording_progress(*record);
    if (in_second && !in_second->next_file_waiting && in_second->bytes > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(in_second);
  EXPECT_FALSE(in_second->next_file_waiting);
  // The count is the new file's alone: at most what is on its disk and one buffer.
  EXPECT_LE(in_second->bytes, std::filesystem::file_size(second) + 8192);
  EXPECT_EQ(in_second->auto_splits, 0U) << "a split asked for is not the engine's own";
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  // The replay buffer keeps what its encoder gave, which on a busy machine may still be nothing.
  auto kept = engine.save_replay(*replay);
  for (int i = 0; i < 100 && !kept; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kept = engine.save_replay(*replay);
  }
  ASSERT_TRUE(kept) << engine_error_text(kept.error());
  for (auto id : {*record, *streaming, *replay}) ASSERT_TRUE(engine.stop_output(id));
  EXPECT_TRUE(engine.stop_output(*record)) << "stopping twice is no error";

  ASSERT_TRUE(save_replay_file(*kept, (dir / "replay.mp4").string()));
  const auto replay_probe = ffprobe(dir / "replay.mp4");
  ASSERT_TRUE(stream_of(replay_probe, "video"));
  const auto replay_frames = number_of(*stream_of(replay_probe, "video"), "nb_read_packets");
  EXPECT_GE(replay_frames, 10);
  EXPECT_LE(replay_frames, 95) << "a second and the group of pictures being filled";
  const auto second_probe = ffprobe(second, {"-show_chapters"});
  ASSERT_TRUE(stream_of(second_probe, "video")) << json::value_to_text(second_probe);
  EXPECT_GE(number_of(*stream_of(second_probe, "video"), "nb_read_packets"), 10);
  EXPECT_EQ(second_probe["chapters"].size(), 0U);
  const auto chapters = ffprobe(path, {"-show_chapters"})["chapters"];
  ASSERT_EQ(chapters.size(), 1U);
  EXPECT_EQ(chapters[0]["tags"].value("title", ""), "intro");
  // The mark sits where the file had got to, which on a busy machine may be its start.
  EXPECT_GE(number_of(chapters[0], "start_time"), 0.0);
  EXPECT_LT(number_of(chapters[0], "start_time"), number_of(ffprobe(path)["format"], "duration"));

  const auto probe = ffprobe(path);
  const auto* v = stream_of(probe, "video");
  const auto* a = stream_of(probe, "audio");
  ASSERT_TRUE(v && a) << json::value_to_text(probe);
  EXPECT_EQ(v->value("codec_name", ""), "h264");
  EXPECT_EQ(v->value("width", 0), 320);
  EXPECT_EQ(v->value("height", 0), 180);
  EXPECT_EQ(a->value("codec_name", ""), "aac");
  const auto frames = static_cast<int>(number_of(*v, "nb_read_packets"));
  EXPECT_GE(frames, 60);
  EXPECT_EQ(frames % 60, 0) << "the split came at a key frame, every 2 s of 30 frames";
  EXPECT_GE(number_of(probe["format"], "duration"), frames / 30.0 - 0.2);
  const auto rgb = decode_rgb_frame(path, 20, 320, 180);
  ASSERT_FALSE(rgb.empty());
  auto near = [&](int x, int y, std::array<int, 3> want) {
    const auto* px = &rgb[(static_cast<std::size_t>(y) * 320 + x) * 3];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], want[c], 30) << x << "," << y << " channel " << c;
  };
  near(40, 40, {0, 255, 0});
  near(240, 130, {255, 0, 0});

  // The stream: AVC and AAC sequence headers first, then media in time order.
  std::lock_guard g(tags_lock);
  ASSERT_GT(tags.size(), 20U);
  const auto first_video = std::ranges::find(tags, 0U, &StreamTag::kind);
  const auto first_sound = std::ranges::find(tags, 1U, &StreamTag::kind);
  ASSERT_NE(first_video, tags.end());
  ASSERT_NE(first_sound, tags.end());
  EXPECT_EQ(first_video->data.at(0), 0x17);
  EXPECT_EQ(first_video->data.at(1), 0x00);
  EXPECT_EQ(first_sound->data.at(0), 0xAF);
  EXPECT_EQ(first_sound->data.at(1), 0x00);
  std::uint32_t last_video_ms = 0;
  for (const auto& t : tags) {
    if (t.kind != 0) continue;
    EXPECT_GE(t.timestamp_ms, last_video_ms);
    last_video_ms = t.timestamp_ms;
  }
  EXPECT_GT(last_video_ms, 1000U);
}

// Every FFmpeg run of the engine goes through a script that notes its arguments.
std::vector<std::string> ffmpeg_runs(const std::filesystem::path& log) {
  std::vector<std::string> runs;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) runs.push_back(line);
  return runs;
}

TEST(EngineRecording, TheEncoderIsProbedAtTheEnginesStartAndNotByTheFirstOutput) {
  ::unsetenv("CORVALITH_AV_FFMPEG_ENCODER");
  TempDir dir;
  const auto log = dir / "runs.txt";
  set_ffmpeg_path(write_script(dir / "ffmpeg", "echo \"$*\" >> '" + log.string() + "'\nexec /usr/bin/ffmpeg \"$@\""));
  const auto probes = [&] {
    return std::ranges::count_if(ffmpeg_runs(log), [](const std::string& r) { return r.ends_with("-f null -"); });
  };
  EngineParams params;
  params.width = 320;
  params.height = 180;
  auto started = start_engine(params, {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  for (int i = 0; i < 1000 && probes() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(probes(), 5) << "the four hardware encoders and libx264, with no output asked for";
  EXPECT_NE(ffmpeg_runs(log).back().find("-c:v libx264"), std::string::npos);

  auto record = (*started)->start_output({.kind = OutputTarget::Kind::Record, .path = (dir / "a.mkv").string()}, {});
  ASSERT_TRUE(record) << engine_error_text(record.error());
  EXPECT_TRUE((*started)->stop_output(*record));
  EXPECT_EQ(probes(), 5) << "the output used the choice made";
  EXPECT_NE(ffmpeg_runs(log).size(), 5U) << "and its encoders ran";
  started->reset();
  set_ffmpeg_path("/usr/bin/ffmpeg");
}

TEST(EngineRecording, AnOutputThatCannotStartSaysWhy) {
  EngineParams params;
  params.width = 320;
  params.height = 180;
  auto started = start_engine(params, {}, {});
  ASSERT_TRUE(started);
  TempDir dir;
  const auto bad = (dir / "missing" / "x.mp4").string();
  auto r = (*started)->start_output({.kind = OutputTarget::Kind::Record, .path = bad}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(engine_error_text(r.error()).rfind("the recording can't be written at " + bad + " (", 0), 0U)
      << engine_error_text(r.error());
}

}  // namespace
}  // namespace corvalith::ziroraraz
