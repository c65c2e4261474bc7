/*
 * Records two colour sources through a real Studio opened on a temporary folder and judges the
 * result by the files left on disk. The main test starts both recordings, waits until media
 * arrives, moves the Studio's clock a minute ahead through the tick, stops both and then probes
 * the files with ffprobe. The recordings live in the shared Studio state, so the helpers look them
 * up there by source name at each use. The smaller tests check file names, picture sides and the
 * answers without a Studio.
 */
#include "studio/host/outputs/source_recording_tasks.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/outputs/studio_tick.hpp"
#include "studio/host/testing/studio_on_folder.hpp"
#include "studio/lifecycle/studio_status.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Two sources whose names differ only in case, one of them in no scene.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",
   "settings":{"color":4278190335,"width":320,"height":180}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"fill",
   "settings":{"color":4278255360,"width":160,"height":96}},
  {"id":"scene","versioned_id":"scene","name":"Main",
   "settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}},
  {"id":"scene","versioned_id":"scene","name":"Corvalith: fill on its own",
   "settings":{"id_counter":2,"items":[{"name":"Fill","id":2,"visible":true}]}}]})";

// The base class supplies the data folder and the state, and is built first, so the recordings
// path can be derived from its folder.
struct OpenStudio : testing::StudioOnFolder {
  fs::path recordings = data.path() / "recordings";

  OpenStudio() {
    // A one-minute split lets the tick trigger the next file, and with remuxing off the test reads
    // the mkv files under the names the start answered.
    open(kCollection, R"({"width":320,"height":180,"fps":30,"record_format":"mkv",)"
                      R"("record_remux":false,"record_split_minutes":1,"record_folder":")" +
                          recordings.string() + "\"}");
  }

  // The find result is dereferenced unchecked, so the source must be recording when this is
  // called. Call it afresh each time, since starts and stops change the list the reference points
  // into.
  SourceRecording& recording(std::string_view source) {
    return *std::ranges::find(state.source_recordings, source, &SourceRecording::source);
  }
  // Until the recording's current file has media of its own.
  bool wait_for_media(std::string_view source) {
    // Gives up after 300 sleeps of 50 ms, about 15 seconds, so a stalled encoder fails the test
    // and doesn't hang it.
    for (int i = 0; i < 300; ++i) {
      const auto progress = recording(source).output.recording_progress();
      // Bytes alone aren't enough: while the next file is still waiting, the recording hasn't
      // moved on to it yet.
      if (progress && !progress->next_file_waiting && progress->bytes > 0) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

// The file's video: its picture size and seconds, as ffprobe reads them.
std::string picture_of(const fs::path& file) {
  const auto probe = ziroraraz::testing::ffprobe(file);
  const auto* video = ziroraraz::testing::stream_of(probe, "video");
  // A file without a video stream or a format block yields a word that no expected picture equals,
  // so the comparison fails with a readable text.
  if (video == nullptr || !probe.contains("format")) return "nothing";
  // The length is reduced to more or less than half a second because exact durations vary from run
  // to run. A good file of the larger source reads "320x180 plays".
  return fmt::format("{}x{} {}", (*video)["width"].get<int>(), (*video)["height"].get<int>(),
                     ziroraraz::testing::number_of(probe["format"], "duration") > 0.5 ? "plays" : "too short");
}

TEST(SourceRecording, FileNamesAndPictureSides) {
  EXPECT_EQ(source_file_stem("Cam: left/right"), "Cam- left-right");
  // Each forbidden character sits between two letters, so the result shows that it becomes exactly
  // one hyphen and that nothing else is touched.
  EXPECT_EQ(source_file_stem(R"(a\b*c?d"e<f>g|h)"), "a-b-c-d-e-f-g-h");
  EXPECT_EQ(source_file_stem("Webcam"), "Webcam");
  struct Case {
    std::uint32_t side, want;
  };
  // 0 and 1 are raised to the smallest side, 2. Odd sides go down and not up: 3 gives 2 and 1281
  // gives 1280, so the picture never grows past its source.
  for (const auto c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 2}, Case{1281, 1280}, Case{720, 720}}) {
    EXPECT_EQ(even_side(c.side), c.want) << c.side;
  }
}

TEST(SourceRecording, WithoutAStudioAStartIsRefusedAndAStopAnswersNoFile) {
  StudioState state;
  const auto started = start_source_recording(state, "Cam");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Start the Studio first.");
  EXPECT_EQ(testing::text_of(stop_source_recording(state, "Cam")), R"({"file":null})");
  // The refused start must not leave a half-made entry behind.
  EXPECT_TRUE(state.source_recordings.empty());
}

TEST(SourceRecording, TwoSourcesApartByCaseRecordAtTheirSizesAndTheTickStartsTheNextFile) {
  OpenStudio studio;
  auto& state = studio.state;
  auto fill = start_source_recording(state, "Fill");
  ASSERT_TRUE(fill) << fill.error();
  auto small = start_source_recording(state, "fill");
  ASSERT_TRUE(small) << small.error();
  const fs::path first = (*fill)["file"].get<std::string>();
  const fs::path other = (*small)["file"].get<std::string>();
  // On a file system that ignores case, "Fill" and "fill" could otherwise meet in one file, so the
  // two paths must differ.
  EXPECT_NE(first, other);
  EXPECT_EQ(first.parent_path(), studio.recordings);
  EXPECT_TRUE(first.filename().string().starts_with("Fill ")) << first;
  EXPECT_EQ(state.source_recordings.size(), 2U);
  auto again = start_source_recording(state, "Fill");
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["file"], first.string()) << "a second start answers the running file";
  EXPECT_EQ(state.source_recordings.size(), 2U);
  ASSERT_TRUE(studio.wait_for_media("Fill"));
  // Leaves more than the half second of media that picture_of asks for in the first file before it
  // is closed.
  std::this_thread::sleep_for(1s);

  // A minute into its file, the tick moves the recording on to a file named as its first.
  studio_tick(state, studio.recording("Fill").output.file_started_at() + 60s);
  // The file is read from the recording again, because the tick replaced it and the start's answer
  // still names the first one.
  const fs::path next = studio.recording("Fill").output.file();
  EXPECT_NE(next, first);
  EXPECT_TRUE(next.filename().string().starts_with("Fill ")) << next;
  ASSERT_TRUE(studio.wait_for_media("Fill"));
  // Both must have media again before the stops, or a file could end up empty or too short.
  ASSERT_TRUE(studio.wait_for_media("fill"));
  std::this_thread::sleep_for(1s);

  // The scene that frames "fill" is the engine's own: the collection's scene of a
  // like name keeps its items while the recording runs and after it.
  auto engine = running_engine(*state.stage);
  ASSERT_TRUE(engine);
  auto items_of_users_scene = [&] {
    const auto items = (*engine)->scene_items("Corvalith: fill on its own");
    // 0 stands for a failed lookup or another number of items. The expected 2, the item id in the
    // collection, therefore proves at once that the scene exists, holds one item and holds its own
    // one.
    return items && items->size() == 1 ? items->front().item_id : 0;
  };
  EXPECT_EQ(items_of_users_scene(), 2);
  // Stopping a running recording gives the same null file as stopping none.
  EXPECT_EQ(stop_source_recording(state, "fill"), json::Value({{"file", nullptr}}));
  EXPECT_EQ(items_of_users_scene(), 2);
  EXPECT_EQ(stop_source_recording(state, "Fill"), json::Value({{"file", nullptr}}));
  EXPECT_TRUE(state.source_recordings.empty());
  // The probes come after both stops, since a file is complete once its recording has been closed.
  EXPECT_EQ(picture_of(first), "320x180 plays");
  EXPECT_EQ(picture_of(next), "320x180 plays");
  EXPECT_EQ(picture_of(other), "160x96 plays");
  // At the recording's quality ("high" unless the settings say otherwise), not the stream's bitrate.
  const auto options = ziroraraz::testing::x264_options(other);
  // The rate factor is looked for in the x264 options written into the recorded file, so this
  // checks what the encoder really used.
  EXPECT_EQ(std::ranges::count(options, "crf=16.0"), 1) << ::testing::PrintToString(options);
}

}  // namespace
}  // namespace corvalith::studio
