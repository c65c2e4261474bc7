// The clip-captions job on a real engine with FFmpeg reading real clips and a
// Studio whose recogniser hears what the test says.
#include "engine/tasks/clip_caption_job.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/clip_subtitles.hpp"
#include "engine/testing/test_engine.hpp"
#include "studio/host/studio_host.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"

namespace corvalith::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The tests run the FFmpeg at this fixed path, both to make the clips and as the one handed to the
// job.
const fs::path kFfmpeg = "/usr/bin/ffmpeg";
const ClipJobError kNoCaptions{"No captions could be made: nothing was said, or no speech model is downloaded.",
                               "Download a speech model in Settings, Studio, then try again."};

// A Studio whose recogniser hears `words` in every clip; without words it has
// none (as the desktop's). Held, it listens until it is asked to stop.
class SpeechHost final : public studio::StudioHost {
 public:
  // Fixed answers for the parts of the host that these tests do not look at.
  std::string debug_form() const override { return "SpeechHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<std::vector<studio::SpeechSegment>> transcribe_clip(std::vector<float> /*samples*/,
                                                                       studio::TranscribeRequest request) override {
    std::optional<std::vector<studio::SpeechSegment>> heard;
    bool hold = false;
    {
      // The settings are copied out under the lock and the lock is released before the wait below.
      // Holding it across co_await would block the test thread, which takes the same mutex to read
      // the counters.
      std::lock_guard lock(mutex);
      ++asked;
      heard = words;
      hold = held;
    }
    if (hold) {
      // Listens in steps of 10 ms for at most 12,000 rounds, about two minutes. That is longer
      // than the minute a cancelled job waits, yet a test whose abort never comes still ends.
      for (int i = 0; i < 12'000 && !request.abort->load(); ++i) co_await async::sleep_for(10ms);
      std::lock_guard lock(mutex);
      // Records whether the abort was really seen, so running out of rounds leaves this false and
      // the cancel test fails.
      stopped = request.abort->load();
      co_return std::unexpected(std::string("stopped"));
    }
    if (!heard) co_return std::unexpected(std::string(studio::kOperationNotHere));
    co_return *heard;
  }

  // Guards the fields below, which the test thread and the engine's tasks both use.
  std::mutex mutex;
  std::optional<std::vector<studio::SpeechSegment>> words;
  bool held = false;
  int asked = 0;
  // True once a held recognition has ended because of its abort flag.
  bool stopped = false;
};

class ClipCaptionJobTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The host has to be in place before a job is queued, since the subtitles task gets its
    // recogniser through the engine.
    engine::set_studio_host(*engine_, host_);
  }
  // Encodes a two-second test picture with a 440 Hz tone, so the clip has a real audio track to
  // read. What is "heard" comes from SpeechHost and not from the tone.
  fs::path make_clip(const std::string& name) {
    fs::create_directories(dir_.path() / "clips");
    const fs::path clip = dir_.path() / "clips" / name;
    auto made = ziroraraz::testing::run_command(
        kFfmpeg, {"-hide_banner", "-loglevel", "error",     "-nostdin",
                  "-f",           "lavfi",     "-i",        "testsrc=size=320x180:rate=30:duration=2",
                  "-f",           "lavfi",     "-i",        "sine=frequency=440:duration=2",
                  "-c:v",         "libx264",   "-preset",   "ultrafast",
                  "-c:a",         "aac",       "-shortest", clip.string()});
    EXPECT_EQ(made.code, 0);
    return clip;
  }
  // Puts the speech model file in place or takes it away. SpeechHost never opens it, so a few
  // bytes of text are enough.
  void set_model(bool present) {
    const fs::path model = dir_.path() / "models" / "ggml-small-q5_1.bin";
    if (!present) {
      fs::remove(model);
      return;
    }
    fs::create_directories(model.parent_path());
    std::ofstream(model) << "model";
  }
  // Queues the work directly and so skips the request's checks in start_caption_job; the tests
  // here are about the job itself.
  ClipJob queue(const fs::path& clip) {
    return queue_clip_job(engine_, ClipJobKind::Captions, caption_job_label(clip),
                          caption_job_work(engine_, clip, kFfmpeg));
  }
  // Reads the job as it is stored now. The ClipJob returned by queue is a copy that does not
  // follow later changes.
  ClipJob job(const std::string& id) {
    auto j = get_clip_job(engine_->clip_jobs(), id);
    EXPECT_TRUE(j) << id;
    return j.value_or(ClipJob{});
  }
  // Bounded: generous for a loaded machine.
  template <class F>
  bool eventually(F ready) {
    for (int i = 0; i < 2400; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(50ms);
    }
    // One last look after the final sleep, so a condition met during it still counts. The whole
    // wait is about two minutes: 2400 rounds of 50 ms.
    return ready();
  }
  // Waits for any final state, not just success, so that a test can then say which one it wanted.
  ClipJob ended(const std::string& id) {
    EXPECT_TRUE(eventually([&] {
      const auto s = job(id).state;
      return s != ClipJobState::Queued && s != ClipJobState::Running;
    }));
    return job(id);
  }
  int asked() {
    std::lock_guard lock(host_->mutex);
    return host_->asked;
  }
  static std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::shared_ptr<SpeechHost> host_ = std::make_shared<SpeechHost>();
};

// The first segment is too long for one line and is split in two, its time shared out by
// characters: 30 in the first line and 14 in the second make 44, as the space at the break is not
// counted. The second line starts where the first ends, at 2045 ms. The short segment keeps its
// own times.
TEST_F(ClipCaptionJobTest, HeardWordsAreWrittenWholeBesideTheClipInTimedLines) {
  set_model(true);
  {
    std::lock_guard lock(host_->mutex);
    host_->words = std::vector<studio::SpeechSegment>{{"hello there general kenobi you are a bold one", 0, 3000},
                                                      {"back", 3500, 4000}};
  }
  const auto clip = make_clip("Highlights 3.mp4");
  const ClipJob accepted = queue(clip);
  EXPECT_EQ(accepted.label, "Captions for Highlights 3");
  EXPECT_EQ(accepted.state, ClipJobState::Queued);

  const ClipJob done = ended(accepted.id);
  EXPECT_EQ(done.state, ClipJobState::Done);
  EXPECT_EQ(done.progress, 1.0F);
  EXPECT_FALSE(done.error);
  EXPECT_FALSE(done.output);
  EXPECT_TRUE(done.finished);
  // 30 of the first segment's 44 characters: 30 x 3000 / 44 ms.
  EXPECT_EQ(read_text(dir_.path() / "clips" / "Highlights 3.srt"),
            "1\n00:00:00,000 --> 00:00:02,045\nhello there general kenobi you\n\n"
            "2\n00:00:02,045 --> 00:00:03,000\nare a bold one\n\n"
            "3\n00:00:03,500 --> 00:00:04,000\nback\n\n");
  // The folder must hold just the clip and its captions, so a partly written or temporary file
  // left behind fails the test. Directory order is not specified, hence the sort.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path() / "clips")) names.push_back(e.path().filename().string());
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Highlights 3.mp4", "Highlights 3.srt"}));
}

// Three different causes end in the same error. The number of recognitions tells them apart:
// without a model the recogniser is not asked at all, while in the other two cases it is asked
// once and gives an error or only blanks.
TEST_F(ClipCaptionJobTest, NothingMadeFailsTheJobWithNoCaptions) {
  struct Case {
    const char* name;
    bool model;
    std::optional<std::vector<studio::SpeechSegment>> words;  // none: no recogniser
    int asked;                                                // recognitions asked for
  };
  const Case cases[] = {
      {"no speech model", false, std::vector<studio::SpeechSegment>{{"hi", 0, 500}}, 0},
      {"no recogniser, as on this system", true, std::nullopt, 1},
      {"nothing was said", true, std::vector<studio::SpeechSegment>{{"  ", 0, 500}}, 1},
  };
  int clip_number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_model(c.model);
    // The counter runs on across the cases, so each one compares against its value at the start.
    const int before = asked();
    {
      std::lock_guard lock(host_->mutex);
      host_->words = c.words;
    }
    // A new clip for every case, so captions made by one could not be mistaken for those of
    // another.
    const auto clip = make_clip("c" + std::to_string(++clip_number) + ".mp4");
    const ClipJob failed = ended(queue(clip).id);
    EXPECT_EQ(failed.state, ClipJobState::Failed);
    EXPECT_EQ(failed.error, kNoCaptions);
    EXPECT_EQ(asked() - before, c.asked);
    EXPECT_FALSE(fs::exists(fs::path(clip).replace_extension("srt")));
  }
}

// Holds the first recognition open so that a second job has to wait behind it, then cancels the
// waiting job and after it the running one. The states in between show that the first cancel
// leaves the running job alone.
TEST_F(ClipCaptionJobTest, ACancelStopsTheRecognitionAndAQueuedJobNeverRuns) {
  set_model(true);
  {
    std::lock_guard lock(host_->mutex);
    host_->held = true;
  }
  const auto clip = make_clip("long.mp4");
  const ClipJob running = queue(clip);
  // Waits until the recogniser has been asked, so the later cancel meets a recognition under way
  // and not a job that is still starting.
  ASSERT_TRUE(eventually([&] { return asked() == 1; }));
  EXPECT_EQ(job(running.id).state, ClipJobState::Running);
  EXPECT_EQ(job(running.id).progress, kCaptionJobProgress);

  // Behind it in the one run slot: cancelled while waiting, it ends at once.
  const ClipJob waiting = queue(make_clip("next.mp4"));
  (void)cancel_clip_job(engine_->clip_jobs(), waiting.id);
  const ClipJob dropped = ended(waiting.id);
  EXPECT_EQ(dropped.state, ClipJobState::Cancelled);
  EXPECT_FALSE(dropped.error);
  EXPECT_EQ(job(running.id).state, ClipJobState::Running);

  (void)cancel_clip_job(engine_->clip_jobs(), running.id);
  const ClipJob cancelled = ended(running.id);
  EXPECT_EQ(cancelled.state, ClipJobState::Cancelled);
  EXPECT_FALSE(cancelled.error);
  EXPECT_TRUE(cancelled.finished);
  // The recogniser sets this itself under its mutex, apart from the job's state, so the test polls
  // for it.
  EXPECT_TRUE(eventually([&] {
    std::lock_guard lock(host_->mutex);
    return host_->stopped;
  }));
  // Still 1: the job cancelled while waiting never reached the recogniser.
  EXPECT_EQ(asked(), 1);
  EXPECT_FALSE(fs::exists(dir_.path() / "clips" / "long.srt"));
}

// The model is present, so a count of 0 at the end comes from the refusal and not from a missing
// model. The active jobs are created without any work, which keeps them from finishing and making
// room.
TEST_F(ClipCaptionJobTest, WithTwentyJobsWaitingANewOneFailsAtOnceAndNeverRuns) {
  set_model(true);
  for (std::size_t i = 0; i < kMaxActiveClipJobs; ++i) {
    (void)create_clip_job(engine_->clip_jobs(), ClipJobKind::Trim, "t");
  }
  // No clip of this name is made: a refused job never gets as far as reading it.
  const ClipJob refused = queue(dir_.path() / "clips" / "any.mp4");
  const ClipJobError full{"There are already 20 jobs waiting.",
                          "Wait for some to finish, or cancel the ones you don't need."};
  EXPECT_EQ(refused.state, ClipJobState::Failed);
  EXPECT_EQ(refused.error, full);
  // The copy handed back carries no finish time, while the stored job read below does.
  EXPECT_FALSE(refused.finished);
  const ClipJob stored = job(refused.id);
  EXPECT_EQ(stored.error, full);
  EXPECT_TRUE(stored.finished);
  EXPECT_EQ(asked(), 0);
}

// The limit is inclusive: 15 × 60 × 1000 = 900,000 ms passes and one millisecond more is refused.
// An unknown length passes too.
TEST(CaptionsLength, UpToFifteenMinutesOrUnknownPasses) {
  EXPECT_TRUE(check_captions_length(std::nullopt));
  EXPECT_TRUE(check_captions_length(900'000));
  const auto refused = check_captions_length(900'001);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            action_error_unprocessable("captions_too_long",
                                       "Captions are made for clips up to 15 minutes, and this one is longer.",
                                       "Trim it into parts of 15 minutes or less, then make captions for each."));
}

}  // namespace
}  // namespace corvalith::engine
