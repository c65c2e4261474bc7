#include "engine/tasks/vertical_clip.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "studio/host/studio_host.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"

namespace corvalith::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The follow analysis logs under this same target, so a capture on it sees lines from both.
constexpr std::string_view kLog = "corvalith_engine::vertical_clip";
// The tests that encode or generate a clip need FFmpeg at this very path.
const fs::path kFfmpeg = "/usr/bin/ffmpeg";

// A Studio that finds no subject in any frame, as the desktop's does, and that
// hears `words` in every clip when the test gives some.
class ClipHost final : public studio::StudioHost {
 public:
  std::optional<std::vector<studio::SpeechSegment>> words;
  std::optional<float> subject;  // where it is in every frame; none: nowhere

  std::string debug_form() const override { return "ClipHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<std::vector<std::optional<float>>> clip_reframe_assist(std::vector<std::vector<std::uint8_t>> frames,
                                                                          std::uint32_t width,
                                                                          std::uint32_t height) override {
    std::lock_guard lock(mutex);
    for (const auto& f : frames) frame_sizes.push_back(f.size());
    sizes_given = {width, height};
    // One answer per frame, in the order given, since the caller turns an answer's index into a
    // time. Without a `subject` the entries are all empty, which still counts as a successful
    // call.
    co_return std::vector<std::optional<float>>(frames.size(), subject);
  }
  studio::HostTask<std::vector<studio::SpeechSegment>> transcribe_clip(std::vector<float> samples,
                                                                       studio::TranscribeRequest request) override {
    // Without words the call fails with the text a host gives for an operation it doesn't have; a
    // test looks for that text in the log.
    if (!words) co_return std::unexpected(std::string(studio::kOperationNotHere));
    std::lock_guard lock(mutex);
    heard_samples = samples.size();
    asked = request;
    co_return *words;
  }

  // Guards the records below, which are written while the engine's tasks run and read by the
  // test's own thread.
  std::mutex mutex;
  std::vector<std::size_t> frame_sizes;
  std::pair<std::uint32_t, std::uint32_t> sizes_given;
  std::size_t heard_samples = 0;
  std::optional<studio::TranscribeRequest> asked;
};

class VerticalClipTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    // The base class goes first, as the next line already needs `engine_`.
    EngineTest::SetUp();
    engine::set_studio_host(*engine_, host_);
  }
  fs::path clip_folder() const { return dir_.path() / "clips"; }
  // 2 s of 640x360 picture with a tone.
  fs::path make_clip(const std::string& name) {
    fs::create_directories(clip_folder());
    const fs::path clip = clip_folder() / name;
    auto made = ziroraraz::testing::run_command(
        kFfmpeg, {"-hide_banner", "-loglevel", "error",     "-nostdin",
                  "-f",           "lavfi",     "-i",        "testsrc=size=640x360:rate=30:duration=2",
                  "-f",           "lavfi",     "-i",        "sine=frequency=440:duration=2",
                  "-c:v",         "libx264",   "-preset",   "ultrafast",
                  "-c:a",         "aac",       "-shortest", clip.string()});
    EXPECT_EQ(made.code, 0);
    return clip;
  }
  void set_scenes(bool vertical, bool fill, bool captions) {
    // Starts from the current settings, so the fields not named here keep their values.
    core::ScenesConfig c = engine_->studio().scenes();
    c.vertical_clips = vertical;
    c.vertical_fill = fill;
    c.clip_captions = captions;
    engine_->studio().set_scenes(c);
  }
  // Takes the settings at the moment of the call, so set_scenes has to come first. It builds the
  // job without the search for FFmpeg, and the test can then await the coroutine itself.
  VerticalClipJob job_for(const fs::path& clip) {
    const auto c = engine_->studio().scenes();
    return {kFfmpeg, clip, engine_, c.vertical_clips, c.vertical_fill, c.clip_captions};
  }
  static std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void expect_portrait_with_sound(const fs::path& copy, const fs::path& source) {
    using ziroraraz::testing::ffprobe, ziroraraz::testing::stream_of, ziroraraz::testing::number_of;
    const auto probe = ffprobe(copy);
    const auto* video = stream_of(probe, "video");
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(video, nullptr) << json::value_to_text(probe);
    EXPECT_EQ(number_of(*video, "width"), 1080);
    EXPECT_EQ(number_of(*video, "height"), 1920);
    EXPECT_NE(stream_of(probe, "audio"), nullptr);
    const double want = number_of(ffprobe(source)["format"], "duration");
    // A quarter of a second of slack, because audio and video frames rarely end at the same
    // instant after a new encode.
    EXPECT_NEAR(number_of(probe["format"], "duration"), want, 0.25);
  }

  // Shared with the engine, so a test can set answers before a run and read the records after it.
  std::shared_ptr<ClipHost> host_ = std::make_shared<ClipHost>();
};

TEST_F(VerticalClipTest, ASavedClipGetsABlurredPortraitCopyWhenTheStudioFindsNoSubject) {
  base::testing::LogCapture log(kLog);
  // Fill is on, so the analysis does run; it finds no position in any frame and the maker falls
  // back to the blurred layout.
  set_scenes(true, true, false);
  const auto clip = make_clip("Replay 2025-01-31 20-15-00.mp4");
  vertical_clip_prepare(*engine_, clip);
  // The entry point returns nothing to wait on, so the success line is polled for. The time limit
  // only ends a run that never logs it, and the ASSERT below then fails.
  const auto end = std::chrono::steady_clock::now() + 180s;
  while (log.count("vertical clip made") == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(50ms);

  const fs::path copy = clip_folder() / "Replay 2025-01-31 20-15-00 vertical.mp4";
  ASSERT_TRUE(log.contains("info vertical clip made file=" + copy.string() + " captioned=false")) << log.lines().size();
  EXPECT_FALSE(fs::exists(copy.string() + ".part"));
  expect_portrait_with_sound(copy, clip);
  // The follow analysis saw the clip at two frames a second, and no line of it was logged.
  std::lock_guard lock(host_->mutex);
  // Two seconds at two frames a second make 4 frames; a fifth is allowed for how the rate filter
  // rounds at the end.
  EXPECT_GE(host_->frame_sizes.size(), 4U);
  EXPECT_LE(host_->frame_sizes.size(), 5U);
  for (const auto size : host_->frame_sizes) EXPECT_EQ(size, 320U * 180U * 4U);
  EXPECT_EQ(host_->sizes_given, (std::pair<std::uint32_t, std::uint32_t>{320, 180}));
  // A refusal or a timeout in the analysis would add a second line here.
  EXPECT_EQ(log.lines().size(), 1U);
}

TEST_F(VerticalClipTest, ASubjectFoundIsFollowedByTheCrop) {
  base::testing::LogCapture log(kLog);
  // The same place in every frame gives a single key and so a constant crop: with the picture
  // scaled to about 3413 wide, the left edge is at 0.3 * 3413 - 540, about 484.
  host_->subject = 0.3f;
  set_scenes(true, true, false);
  const auto clip = make_clip("side.mp4");
  run(make_vertical_clip(job_for(clip)));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"info vertical clip made file=" +
                                                  (clip_folder() / "side vertical.mp4").string() + " captioned=false"});
  expect_portrait_with_sound(clip_folder() / "side vertical.mp4", clip);
}

TEST_F(VerticalClipTest, HeardWordsBecomeTheSubtitleFileAndAreBurntIn) {
  base::testing::LogCapture log;
  fs::create_directories(dir_.path() / "models");
  std::ofstream(dir_.path() / "models" / "ggml-base-q5_1.bin") << "model";
  host_->words = std::vector<studio::SpeechSegment>{{"hello there", 0, 1500}};
  // Fill is off, so no frames are sampled and the host is asked only for the words.
  set_scenes(true, false, true);
  const auto clip = make_clip("talk.mkv");
  // Only this test burns subtitles in, the one thing that makes a work folder.
  auto work_folders = [] {
    std::set<fs::path> found;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
      if (e.path().filename().string().starts_with("corvalith-vertical-")) found.insert(e.path());
    }
    return found;
  };
  // Compared as sets before and after, so a folder that was already there doesn't fail the test.
  const auto folders_before = work_folders();
  run(make_vertical_clip(job_for(clip)));

  // The segment's times are milliseconds: 1500 becomes 00:00:01,500.
  EXPECT_EQ(read_text(clip_folder() / "talk.srt"), "1\n00:00:00,000 --> 00:00:01,500\nhello there\n\n");
  EXPECT_EQ(log.count("vertical clip made file=" + (clip_folder() / "talk vertical.mp4").string() + " captioned=true"),
            1U);
  expect_portrait_with_sound(clip_folder() / "talk vertical.mp4", clip);
  {
    std::lock_guard lock(host_->mutex);
    ASSERT_TRUE(host_->asked);
    EXPECT_EQ(host_->asked->model, (dir_.path() / "models" / "ggml-base-q5_1.bin").string());
    EXPECT_EQ(host_->asked->language, "auto");
    EXPECT_TRUE(host_->asked->abort->load());  // raised once the recognition step is over
    // Two seconds of sound as 32000 samples means 16000 a second; the slack of 1600 is 5 percent.
    EXPECT_NEAR(static_cast<double>(host_->heard_samples), 32000.0, 1600.0);
  }
  // The work folder went with the encode.
  EXPECT_EQ(work_folders(), folders_before);
}

TEST_F(VerticalClipTest, SubtitlesWithoutAModelOrARecogniserAreLeftOut) {
  // With the portrait copy off, the job ends after the subtitle step, so only that step's log
  // lines matter.
  set_scenes(false, false, true);
  const auto clip = make_clip("a.mp4");
  {
    base::testing::LogCapture log("corvalith_engine::clip_subtitles");
    run(make_vertical_clip(job_for(clip)));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info no clip subtitles: no speech model is downloaded"});
  }
  fs::create_directories(dir_.path() / "models");
  // With a model in place the job gets past the first check and reaches the host, which has no
  // words and refuses.
  std::ofstream(dir_.path() / "models" / "ggml-small-q5_1.bin") << "model";
  {
    base::testing::LogCapture log("corvalith_engine::clip_subtitles");
    run(make_vertical_clip(job_for(clip)));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning the clip couldn't be transcribed err=" +
                                                    std::string(studio::kOperationNotHere)});
  }
  // Neither failure leaves a subtitle file, and no copy was asked for.
  EXPECT_FALSE(fs::exists(clip_folder() / "a.srt"));
  EXPECT_FALSE(fs::exists(clip_folder() / "a vertical.mp4"));
}

TEST_F(VerticalClipTest, AFailedEncodeLeavesNothingBehindAndAnExistingCopyIsKept) {
  fs::create_directories(clip_folder());
  const fs::path bad = clip_folder() / "bad.mp4";
  std::ofstream(bad) << "not a clip";
  // Stands for what an interrupted run leaves; it must be gone at the end although this encode
  // fails too.
  std::ofstream(clip_folder() / "bad vertical.mp4.part") << "stale";
  {
    base::testing::LogCapture log(kLog);
    run(run_vertical_clip_ffmpeg(kFfmpeg, bad, std::nullopt, std::nullopt));
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_TRUE(log.lines()[0].starts_with("warning the vertical clip couldn't be made error=")) << log.lines()[0];
    // Longer than the fixed text, so FFmpeg's own message was captured and logged.
    EXPECT_GT(log.lines()[0].size(), std::string_view("warning the vertical clip couldn't be made error=").size());
  }
  EXPECT_FALSE(fs::exists(clip_folder() / "bad vertical.mp4"));
  EXPECT_FALSE(fs::exists(clip_folder() / "bad vertical.mp4.part"));

  const auto clip = make_clip("mine.mp4");
  // The maker has to return before FFmpeg starts: the content stays and nothing is logged.
  std::ofstream(clip_folder() / "mine vertical.mp4") << "keep";
  base::testing::LogCapture log(kLog);
  run(run_vertical_clip_ffmpeg(kFfmpeg, clip, std::nullopt, std::nullopt));
  EXPECT_EQ(read_text(clip_folder() / "mine vertical.mp4"), "keep");
  EXPECT_TRUE(log.lines().empty());
}

TEST(VerticalClipOutputPath, NamedAfterTheClipBesideIt) {
  struct Case {
    fs::path source;
    std::optional<fs::path> output;
  };
  // Covers the last of several dots, no dot, a leading dot, a path without a file name, and a name
  // whose bytes aren't valid UTF-8.
  for (const auto& c : {Case{"/c/Replay 2025-01-31 20-15-00.mp4", "/c/Replay 2025-01-31 20-15-00 vertical.mp4"},
                        Case{"/c/match.final.mkv", "/c/match.final vertical.mp4"},
                        Case{"/c/raw", "/c/raw vertical.mp4"}, Case{"/c/.hidden", "/c/.hidden vertical.mp4"},
                        Case{"/c/", std::nullopt}, Case{"/c/\xff\xfe.mp4", std::nullopt}}) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(vertical_clip_output_path(c.source), c.output);
  }
}

}  // namespace
}  // namespace corvalith::engine
