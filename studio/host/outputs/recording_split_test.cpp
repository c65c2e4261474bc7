// A running recording going on in a new file: by hand and by the Studio's tick when
// a limit is reached, on a real engine whose files are looked at with ffprobe; the
// rule that decides when the next file is due; and the refusals.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/outputs/output_facts.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/outputs/studio_tick.hpp"
#include "studio/host/testing/studio_on_folder.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",
   "settings":{"color":4278190335,"width":320,"height":180}},
  {"id":"scene","versioned_id":"scene","name":"Main",
   "settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}}]})";

// A Studio on a temporary folder that records plain MKV files, with no remux step after the stop,
// so the file named by the status is the one ffprobe reads.
struct OpenStudio : testing::StudioOnFolder {
  fs::path recordings = data.path() / "recordings";

  // `limits` is spliced into the settings' JSON ahead of the folder, so it is either empty or
  // whole members that end in a comma.
  explicit OpenStudio(std::string_view limits) {
    open(kCollection, R"({"width":320,"height":180,"fps":30,"record_format":"mkv",)"
                      R"("record_remux":false,)" + std::string(limits) +
                          R"("record_folder":")" + recordings.string() + "\"}");
  }

  // The file being written now, which changes at each split, unlike the one start_recording
  // answered.
  std::string status_file() { return recording_status(state)["file"].get<std::string>(); }

  // Until the current file has media of its own: its first key frame came, and
  // the engine counts bytes in it.
  bool wait_for_media() {
    // Gives up after 300 waits of 50 ms, about 15 seconds. A recording has to be held, as the loop
    // reads through state.recording unchecked.
    for (int i = 0; i < 300; ++i) {
      const auto progress = state.recording->recording_progress();
      if (progress && !progress->next_file_waiting && progress->bytes > 0) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

// The file's video: its seconds and packets, as ffprobe reads them.
struct Played {
  // Stays at -1 when the file has no video or can't be read, which fails the lower bounds in the
  // tests.
  double seconds = -1;
  double packets = -1;
};
Played played(const fs::path& file) {
  const auto probe = ziroraraz::testing::ffprobe(file);
  const auto* video = ziroraraz::testing::stream_of(probe, "video");
  if (video == nullptr || !probe.contains("format")) return {};
  return {ziroraraz::testing::number_of(probe["format"], "duration"),
          ziroraraz::testing::number_of(*video, "nb_read_packets")};
}

// Goes through a whole split by hand: refused with nothing recording, then done while one runs,
// with the first start time kept and both files playable in the end.
TEST(RecordingSplit, ByHandTheRecordingGoesOnInANewFileAndBothPlay) {
  OpenStudio studio("");
  auto& state = studio.state;
  auto refused = split_recording_file(state);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Nothing is recording.");

  auto started = start_recording(state);
  ASSERT_TRUE(started) << started.error();
  const fs::path first = (*started)["file"].get<std::string>();
  // The first file needs media of its own before the split, or the check that both files play
  // would find nothing in it.
  ASSERT_TRUE(studio.wait_for_media());
  std::this_thread::sleep_for(1s);
  // Read before the split, to compare with the time the recording holds afterwards.
  const auto began = state.recording->started_at();

  auto split = split_recording_file(state);
  ASSERT_TRUE(split) << split.error();
  const fs::path second = studio.status_file();
  EXPECT_NE(second, first);
  EXPECT_EQ(second.parent_path(), first.parent_path());
  EXPECT_EQ(second.extension(), ".mkv");
  EXPECT_EQ(state.recording->started_at(), began) << "the seconds still count from the first start";
  EXPECT_GE(recording_status(state)["seconds"].get<std::uint64_t>(), 1U);
  ASSERT_TRUE(studio.wait_for_media());
  std::this_thread::sleep_for(1s);
  // The status counts the bytes of the current file and the pictures since the start.
  const auto status = recording_status(state);
  EXPECT_EQ(status["paused"], false);
  EXPECT_EQ(status["auto_splits"], 0U) << "a split by hand isn't the engine's own";
  EXPECT_GT(status["bytes"].get<std::uint64_t>(), 0U);
  // Two pauses of a second at 30 pictures a second give about 60 in all, so 30 leaves room for a
  // slow machine.
  EXPECT_GT(status["frames"].get<std::uint32_t>(), 30U);
  EXPECT_EQ(stop_recording(state), json::Value());

  // Looked at only after the stop, when the second file is no longer being written.
  for (const auto& file : {first, second}) {
    const auto p = played(file);
    EXPECT_GT(p.seconds, 0.5) << file;
    EXPECT_GE(p.packets, 10) << file;
  }
}

// studio_tick takes the time as an argument, so the test hands it moments a minute ahead and
// needn't wait for them.
TEST(RecordingSplit, TheTimeLimitStartsTheNextFileOnTheTickAndItsClockStartsAgain) {
  OpenStudio studio(R"("record_split_minutes":1,)");
  auto& state = studio.state;
  auto started = start_recording(state);
  ASSERT_TRUE(started) << started.error();
  const std::string first = (*started)["file"].get<std::string>();
  ASSERT_TRUE(studio.wait_for_media());

  // Taken from the current file's start and not the recording's, since the limit counts per file.
  const auto from = state.recording->file_started_at();
  studio_tick(state, from + 59s);
  EXPECT_EQ(studio.status_file(), first) << "59 s are under the limit";
  // Reaching the limit is enough: 59 s leave the file alone, 60 s start the next one.
  studio_tick(state, from + 60s);
  const std::string second = studio.status_file();
  EXPECT_NE(second, first);
  ASSERT_TRUE(studio.wait_for_media());
  std::this_thread::sleep_for(1s);

  // The new file's own minute counts from its start.
  studio_tick(state, state.recording->file_started_at() + 59s);
  EXPECT_EQ(studio.status_file(), second);
  EXPECT_EQ(stop_recording(state), json::Value());
  for (const auto& file : {first, second}) {
    const auto p = played(file);
    EXPECT_GT(p.seconds, 0.5) << file;
    EXPECT_GE(p.packets, 10) << file;
  }
}

TEST(RecordingSplit, ARecordWithoutARecordingIsRefused) {
  StudioState state;
  // An output is held here, but it isn't a recording, so the refusal differs from the one given
  // when nothing is held.
  state.recording.emplace(nullptr, 7);
  auto refused = split_recording_file(state);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Only a recording can be split.");
  check_auto_split(state, Clock::now());  // nothing to read: nothing happens
  // The path is still empty, so the check neither split nor named a file.
  EXPECT_EQ(state.recording->file(), fs::path());
}

TEST(RecordingSplit, TheRecordingCarriesTheChosenSoundTracksUnderTheirNames) {
  // Tracks count from 1 and 0 stands for none: 2 and 3 pick the second and third names, "Voice"
  // and "Game", and the 0 between them leaves no gap in the file.
  OpenStudio studio(R"("record_tracks":[2,0,3],"audio_track_names":["All","Voice","Game"],)");
  auto& state = studio.state;
  auto started = start_recording(state);
  ASSERT_TRUE(started) << started.error();
  const fs::path file = (*started)["file"].get<std::string>();
  ASSERT_TRUE(studio.wait_for_media());
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(stop_recording(state), json::Value());

  const auto probe = ziroraraz::testing::ffprobe(file);
  std::vector<std::string> titles;
  for (const auto& stream : probe.value("streams", json::Value::array())) {
    if (stream.value("codec_type", "") != "audio") continue;
    // A sound track without tags or title adds an empty string, so it shows up in the comparison
    // and isn't skipped.
    titles.push_back(stream.contains("tags") ? stream["tags"].value("title", "") : "");
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Voice", "Game"})) << file;
}

TEST(RecordingSplit, AChapterMarkTheEngineRefusesSaysWhatWasRefused) {
  OpenStudio studio("");
  auto& state = studio.state;
  ASSERT_TRUE(start_recording(state));
  // Kept from before the stop, because the refusal has to name this very output.
  const auto id = state.recording->id();
  // Stops the output itself and not through stop_recording, so the state still holds the recording
  // and add_chapter gets as far as the engine.
  state.recording->stop();  // the engine holds the output no more
  auto refused = add_chapter(state, "Questions");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The chapter mark couldn't be added: there's no output " + std::to_string(id) + ".");
}

// auto_split_due decides from the values it is given, so the rule is tried without an engine or a
// clock.
TEST(RecordingSplit, TheNextFileIsDueByTheEnginesAskOrAtALimit) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  struct Case {
    const char* what;
    ziroraraz::RecordingProgress progress;
    RecordingLimits limits;
    std::chrono::seconds in_file;
    bool due;
  };
  // Limits are minutes, then MiB, and 0 sets none: 100 MiB after 100000 s isn't due under {0, 0}.
  // One limit reached is enough, as with {10, 1} at 2 MiB after only 5 s. A failure or a new file
  // already waiting holds the split back though both limits are passed, and a failure also
  // overrules the engine's own ask.
  const Case cases[] = {
      {"no limits", {.bytes = 100 * kMiB}, {0, 0}, 100000s, false},
      {"under ten minutes", {}, {10, 0}, 599s, false},
      {"ten minutes", {}, {10, 0}, 600s, true},
      {"a byte short of a MiB", {.bytes = kMiB - 1}, {0, 1}, 100000s, false},
      {"a MiB", {.bytes = kMiB}, {0, 1}, 0s, true},
      {"the size while the time is short", {.bytes = 2 * kMiB}, {10, 1}, 5s, true},
      {"over both after a failure", {.failure = "the disk is full", .bytes = 2 * kMiB}, {1, 1}, 600s, false},
      {"over both while a new file waits", {.bytes = 2 * kMiB, .next_file_waiting = true}, {1, 1}, 600s, false},
      {"the engine asks, no limits", {.new_file_wanted = true}, {0, 0}, 0s, true},
      {"the engine asks after a failure", {.failure = "gone", .new_file_wanted = true}, {0, 0}, 0s, false},
  };
  for (const auto& c : cases) EXPECT_EQ(auto_split_due(c.progress, c.limits, c.in_file), c.due) << c.what;
}

}  // namespace
}  // namespace corvalith::studio
