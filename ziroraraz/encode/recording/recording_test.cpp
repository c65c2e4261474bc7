// Recordings made through the output pipeline with real FFmpeg encoders, looked at
// with ffprobe, mkvinfo and a decoded frame.
#include <csignal>
#include <cstdlib>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/encode/output_pipeline.hpp"
#include "ziroraraz/encode/recording/mp4_writer.hpp"
#include "ziroraraz/encode/recording/recording_lifecycle.hpp"
#include "ziroraraz/encode/recording/replay_save.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

constexpr std::uint64_t kStart = 5'000'000'000ULL;
// The fraction of a nanosecond is cut off, which does no harm because this only marks the end of
// the current frame. Frame times come from now(), which divides last: frame 3 starts exactly
// 100000000 ns after kStart.
constexpr std::uint64_t kFrameNs = 33'333'333;

VideoEncodeSettings small_video() {
  VideoEncodeSettings v;
  v.width = 320;
  v.height = 180;
  v.fps_num = 30;
  v.fps_den = 1;
  v.kbps = 800;
  // Two seconds at 30 pictures per second put a key frame at every 60th picture; the tests'
  // expected positions and counts rest on that.
  v.keyframe_s = 2;
  v.software = true;
  return v;
}

// Feeds `frames` pictures at 30 per second of the pipeline's clock and the sound
// blocks that belong to them.
struct Driver {
  Nv12Scene scene;
  // Both counters live on between calls of run, so a later run continues the same timeline.
  std::uint64_t frame = 0;
  std::uint64_t block = 0;
  std::vector<StreamTag> tags;

  // The frame loop's slots: whole frames of 1/30 s from the start, no drift.
  std::uint64_t now() const { return kStart + frame * 1'000'000'000ULL / 30; }

  void run(OutputPipeline& p, std::uint64_t frames) {
    for (std::uint64_t end = frame + frames; frame < end; ++frame) {
      scene.draw(frame);
      wait_for_room(p.video);
      auto t = encode_pipeline_frame(p, scene.picture(), now());
      ASSERT_TRUE(t) << engine_error_text(t.error());
      tags.insert(tags.end(), t->begin(), t->end());
      // A block of 1024 samples lasts about 21.3 ms, so blocks don't line up with frames. The
      // first frame takes the blocks at 0 and 21.3 ms, the second those at 42.7 and 64 ms, the
      // third only the one at 85.3 ms.
      while (kStart + block * 1024ULL * 1'000'000'000ULL / 48000 < now() + kFrameNs) {
        auto s = feed_main_sound(p, sine_block(block), kStart + block * 1024ULL * 1'000'000'000ULL / 48000);
        ASSERT_TRUE(s) << engine_error_text(s.error());
        tags.insert(tags.end(), s->begin(), s->end());
        ++block;
      }
    }
  }

  // FFmpeg answers in its own time: one frame at a time until the pipeline shows it.
  template <typename Done>
  void run_until(OutputPipeline& p, Done done) {
    // 600 frames are 20 seconds of pipeline time, enough for ten key frames, and the sleeps give
    // FFmpeg at least three seconds of real time.
    for (int i = 0; i < 600 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      run(p, 1);
    }
    ASSERT_TRUE(done()) << "the pipeline didn't get there in 600 frames";
  }
};

// std::get throws unless the state is Writing, so tests wait for that first. A split replaces the
// writer, so the reference must be fetched anew and not kept.
RecordingWriter& writer_of(OutputPipeline& p) { return std::get<recording_state::Writing>(p.recording).writer; }

void expect_known_scene(const std::filesystem::path& file, int frame) {
  const auto rgb = decode_rgb_frame(file, frame, 320, 180);
  ASSERT_FALSE(rgb.empty()) << file;
  // Three bytes per pixel, row after row: the point (80, 60) starts at byte (60 * 320 + 80) * 3 =
  // 57840.
  auto at = [&](int x, int y) { return &rgb[(static_cast<std::size_t>(y) * 320 + x) * 3]; };
  // One point well inside each quarter of the 320 by 180 picture, away from the edges where
  // compression mixes colours. The tolerance of 24 below allows for the loss in encoding and
  // colour conversion.
  const int want[4][2] = {{80, 60}, {240, 60}, {80, 140}, {240, 140}};
  const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int q = 0; q < 4; ++q) {
    const auto* px = at(want[q][0], want[q][1]);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], colours[q][c], 24) << file << " quadrant " << q << " channel " << c;
  }
}

TEST(Recording, FiveSecondsOfTheSceneInEachContainer) {
  TempDir dir;
  for (const char* name : {"scene.mp4", "scene.mov", "scene.mkv"}) {
    const auto path = (dir / name).string();
    auto p = new_output_pipeline(small_video(), {}, path, 0);
    ASSERT_TRUE(p) << engine_error_text(p.error());
    Driver d;
    d.run(*p, 150);
    // The file must be finished before ffprobe reads it, since the checks cover its full length
    // and index.
    auto last = finish_output_pipeline(std::move(*p));
    ASSERT_TRUE(last) << engine_error_text(last.error());

    const auto probe = ffprobe(path);
    const auto* v = stream_of(probe, "video");
    const auto* a = stream_of(probe, "audio");
    ASSERT_TRUE(v && a) << name << " " << json::value_to_text(probe);
    EXPECT_EQ(v->value("codec_name", ""), "h264") << name;
    EXPECT_EQ(v->value("width", 0), 320);
    EXPECT_EQ(v->value("height", 0), 180);
    EXPECT_EQ(number_of(*v, "nb_read_packets"), 150) << name;
    EXPECT_EQ(a->value("codec_name", ""), "aac");
    EXPECT_EQ(a->value("channels", 0), 2);
    EXPECT_EQ(a->value("sample_rate", ""), "48000");
    EXPECT_GT(number_of(*a, "nb_read_packets"), 225) << name;  // about 234 frames of 1024 in 5 s
    EXPECT_NEAR(number_of(probe["format"], "duration"), 5.0, 0.15) << name;
    // 150 pictures with a key frame at every 60th.
    EXPECT_EQ(keyframe_positions(path), (std::vector<int>{0, 60, 120})) << name;
    // Picture 75 lies between the key frames 60 and 120, so showing it right needs more than a
    // decoded key frame.
    expect_known_scene(path, 75);
  }
  const auto info = run_command("/usr/bin/mkvinfo", {"-a", (dir / "scene.mkv").string()});
  EXPECT_EQ(info.code, 0);
  // The cue at two seconds is the key frame at picture 60, and the default duration is one
  // thirtieth of a second.
  for (const char* part : {"Codec ID: V_MPEG4/ISO/AVC", "Codec ID: A_AAC", "Pixel width: 320", "Duration: 00:00:04.9", "Cue time: 00:00:02.000000000", "Seek ID: 0x1c 0x53 0xbb 0x6b (KaxCues)",
                           "Sampling frequency: 48000", "Default duration: 00:00:00.033333333 (30.000 frames/fields per second",
                           "Color matrix coefficients: 1", "Color range: 1", "Color transfer: 1", "Color primaries: 1"}) {
    EXPECT_NE(info.out.find(part), std::string::npos) << part << "\n" << info.out;
  }
  const auto mkv = ffprobe(dir / "scene.mkv");
  const auto* mkv_video = stream_of(mkv, "video");
  ASSERT_TRUE(mkv_video);
  EXPECT_EQ(mkv_video->value("avg_frame_rate", ""), "30/1") << "the rate from the track's header, not guessed";
  const auto mov_brand = ffprobe(dir / "scene.mov");
  // A brand has four characters, so "qt" is padded with two spaces.
  EXPECT_EQ(mov_brand["format"]["tags"].value("major_brand", ""), "qt  ");
}

TEST(Recording, SplitStartsANewFileAtAKeyFrameAndChaptersStartAgain) {
  TempDir dir;
  const auto first = (dir / "part1.mp4").string();
  // The second part has another extension, so the split also shows that each file gets the
  // container its own path asks for.
  const auto second = (dir / "part2.mkv").string();
  auto p = new_output_pipeline(small_video(), {}, first, 0);
  ASSERT_TRUE(p);
  Driver d;
  // No packet has come back yet, so the recording is Opened and has no writer to take a mark.
  EXPECT_EQ(engine_error_text(add_recording_chapter(*p, "too early").error()), "the recording hasn't started yet");
  // The writer opens with the first packet back from FFmpeg.
  d.run_until(*p, [&] { return std::holds_alternative<recording_state::Writing>(p->recording); });
  d.run(*p, 10);
  // The spaces around the name are there to be trimmed; the file is expected to say "opening".
  ASSERT_TRUE(add_recording_chapter(*p, "  opening  "));
  const auto first_mark = writer_of(*p).max_duration_us();
  // At least 100 ms of recording between the marks gives them clearly different start times.
  d.run_until(*p, [&] { return writer_of(*p).max_duration_us() > first_mark + 100'000; });
  const auto second_mark = writer_of(*p).max_duration_us();
  // An empty name gets a title made from the mark's number, here "Chapter 2".
  ASSERT_TRUE(add_recording_chapter(*p, ""));
  ASSERT_TRUE(queue_next_file(*p, second));
  // This has to be asked before more frames are fed, as the next key frame would take the waiting
  // file and the call would succeed.
  EXPECT_EQ(engine_error_text(queue_next_file(*p, second).error()), "a new file is already waiting for its first frame");
  d.run_until(*p, [&] { return !p->next_file.has_value(); });  // a key frame changes files
  // The mark goes to the new writer, whose list starts empty, so the second file ends up with this
  // one alone.
  ASSERT_TRUE(add_recording_chapter(*p, "second part"));
  d.run(*p, 40);
  ASSERT_TRUE(finish_output_pipeline(std::move(*p)));

  const auto a = ffprobe(first, {"-show_chapters"});
  const auto b = ffprobe(second, {"-show_chapters"});
  const auto a_frames = static_cast<int>(number_of(*stream_of(a, "video"), "nb_read_packets"));
  const auto b_frames = static_cast<int>(number_of(*stream_of(b, "video"), "nb_read_packets"));
  EXPECT_GT(a_frames, 0);
  EXPECT_EQ(a_frames % 60, 0) << "the first file ends where a group of pictures ends";
  // Each picture fed must be in exactly one of the two files.
  EXPECT_EQ(static_cast<std::uint64_t>(a_frames + b_frames), d.frame) << "no picture lost or repeated at the split";
  EXPECT_EQ(keyframe_positions(second).front(), 0);
  ASSERT_EQ(a["chapters"].size(), 2U);
  EXPECT_EQ(a["chapters"][0]["tags"].value("title", ""), "opening");
  EXPECT_EQ(a["chapters"][1]["tags"].value("title", ""), "Chapter 2");
  EXPECT_NEAR(number_of(a["chapters"][0], "start_time"), static_cast<double>(first_mark) / 1e6, 0.002);
  EXPECT_NEAR(number_of(a["chapters"][1], "start_time"), static_cast<double>(second_mark) / 1e6, 0.002);
  ASSERT_EQ(b["chapters"].size(), 1U);
  EXPECT_EQ(b["chapters"][0]["tags"].value("title", ""), "second part");
  EXPECT_TRUE(stream_of(b, "audio"));
}

TEST(Recording, ReplayKeepsTheLastSecondsAndSavesThemAsAFile) {
  TempDir dir;
  auto p = new_output_pipeline(small_video(), {}, std::nullopt, 0);
  ASSERT_TRUE(p);
  enable_replay_buffer(*p, 2, 0);
  // Without any pictures there is nothing to take a snapshot of.
  EXPECT_FALSE(snapshot_replay(*p));
  Driver d;
  // 200 pictures put key frames at 0, 60, 120 and 180, so the oldest groups are already outside
  // the two seconds kept.
  d.run(*p, 200);
  auto snap = snapshot_replay(*p);
  ASSERT_TRUE(snap);
  EXPECT_TRUE(snap->video_packets.front().keyframe);
  // The pipeline is gone before the snapshot is saved, which shows that the snapshot doesn't
  // depend on it.
  ASSERT_TRUE(finish_output_pipeline(std::move(*p)));
  // The capital letters in the second name check that the extension is recognised in either case.
  for (const char* name : {"replay.mp4", "replay.MKV"}) {
    ASSERT_TRUE(save_replay_file(*snap, (dir / name).string()));
    const auto probe = ffprobe(dir / name);
    const auto frames = number_of(*stream_of(probe, "video"), "nb_read_packets");
    // Whole groups of pictures: two seconds and the group being filled.
    EXPECT_GE(frames, 60) << name;
    // Two full groups are 120 pictures and the started one holds at most 20, which makes 140.
    EXPECT_LE(frames, 140) << name;
    EXPECT_TRUE(stream_of(probe, "audio")) << name;
  }
  EXPECT_EQ(ffprobe(dir / "replay.MKV")["format"].value("format_name", ""), "matroska,webm");
  const auto bad = save_replay_file(*snap, (dir / "no-such-folder" / "r.mp4").string());
  ASSERT_FALSE(bad);
  // rfind with position 0 tests only how the message begins, so the rest of the system's text may
  // vary.
  EXPECT_EQ(engine_error_text(bad.error()).rfind("the replay couldn't be written at " + (dir / "no-such-folder" / "r.mp4").string() + " (No such file", 0), 0U);
}

// The child half of the crash test: records until it is killed.
TEST(RecordingCrash, ChildRecordsUntilKilled) {
  const char* path = std::getenv("CORVALITH_TEST_RECORD_UNTIL_KILLED");
  // In an ordinary run the variable isn't set and the test is skipped, or its endless loop would
  // never let the program end.
  if (path == nullptr) GTEST_SKIP() << "run by RecordingCrash.KilledRecordingPlaysToItsLastFragment";
  auto p = new_output_pipeline(small_video(), {}, std::string(path), 0);
  ASSERT_TRUE(p);
  Driver d;
  for (;;) {
    // One second of recording is fed in each round with a pause of only 100 ms, so the file can
    // grow faster than in real time.
    d.run(*p, 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

TEST(RecordingCrash, KilledRecordingPlaysToItsLastFragment) {
  TempDir dir;
  for (const char* name : {"crash.mp4", "crash.mkv"}) {
    const auto path = dir / name;
    // The child starts this same program afresh with a filter for the one test above. If that
    // fails it leaves with _exit, so it never runs on into the parent's tests.
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("CORVALITH_TEST_RECORD_UNTIL_KILLED", path.c_str(), 1);
      ::execl("/proc/self/exe", "recording", "--gtest_filter=RecordingCrash.ChildRecordsUntilKilled", nullptr);
      ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Kill it once a few groups of pictures are on the disk (about 100 KB a second at
    // 800 kbps); a busy machine takes longer to get there.
    for (int i = 0; i < 300; ++i) {
      std::error_code ec;
      // On an error file_size returns the largest possible value, which would pass the comparison,
      // so ec must be checked as well. The loop gives up after about 15 seconds.
      if (std::filesystem::file_size(path, ec) > 300'000 && !ec) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // FFmpeg, the killed program's child, may still close the fragment it had
    // begun (a shorter one) when its input ends: read the file once it is still.
    std::uintmax_t size = 0;
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::error_code ec;
      const auto now = std::filesystem::file_size(path, ec);
      // Two equal sizes 100 ms apart count as still, and an error starts the comparison again from
      // 0. The wait lasts about five seconds at most.
      if (!ec && now == size) break;
      size = ec ? 0 : now;
    }
    const auto probe = ffprobe(path);
    const auto* v = stream_of(probe, "video");
    ASSERT_TRUE(v) << name << " " << json::value_to_text(probe);
    const auto frames = number_of(*v, "nb_read_packets");
    // 60 pictures are one full group of two seconds.
    EXPECT_GE(frames, 60) << name << ": at least the first whole fragment";
    // It plays: the kill can cut the last fragment short, which a player leaves out.
    const auto decoded = run_command("/usr/bin/ffmpeg", {"-v", "error", "-i", path.string(), "-f", "null", "-"});
    EXPECT_EQ(decoded.code, 0) << name;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
