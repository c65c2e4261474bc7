/*
 * Checks the statistics document and the engine figures that go into it. The document tests fill a
 * StudioState by hand through open_state, without an engine, and give a scratch folder as data
 * folder, so that the library used is a new one. The EngineStatsJson tests call the snapshot
 * helpers directly with chosen figures and time points, so no result there depends on the
 * machine's load or on real time passing.
 */
#include "studio/host/reads/studio_stats_document.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "studio/host/reads/engine_stats_snapshot.hpp"
#include "studio/testing/scratch_folder.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

// A plain collection without filters or outputs, for the tests that expect nulls and empty lists.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"pulse_input_capture","name":"Mic"},
  {"id":"scene","name":"Main","settings":{"items":[{"id":1,"name":"Mic"}]}}],
  "current_program_scene":"Main","current_scene":"Main"})j";

// A compressor keyed by its own source: the mixer would cut that loop.
constexpr std::string_view kSelfKeyed = R"j({"sources":[
  {"id":"pulse_input_capture","name":"Self","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"Self"}}]},
  {"id":"scene","name":"Main","settings":{"items":[{"id":1,"name":"Self"}]}}],
  "current_program_scene":"Main"})j";

// Both names are set, so the library is left alone unless a test clears one of them.
StudioState open_state(std::string_view collection) {
  StudioState state;
  state.stage = std::make_unique<Stage>(parse(collection), Canvas{1280, 720, 60});
  state.collection_name = "Show";
  state.profile_name = "Evening";
  return state;
}

TEST(StudioStatsDocument, AClosedStudioAnswersOnlyTheError) {
  testing::ScratchFolder data;
  StudioState closed;
  // A name the state knows must not lead to a partial document while no stage is open.
  closed.collection_name = "Show";
  auto doc = studio_stats_document(data.path(), closed);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error(), "Start the Studio first.");
}

TEST(StudioStatsDocument, AnOpenStudioWithoutOutputsOrEngine) {
  testing::ScratchFolder data;
  auto state = open_state(kCollection);
  auto doc = studio_stats_document(data.path(), state);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ((*doc)["canvas"], parse(R"j({"fps":60,"height":720,"width":1280})j"));
  EXPECT_EQ((*doc)["history"], parse(R"j({"redo":null,"undo":null})j"));
  EXPECT_EQ((*doc)["scene"], "Main");
  EXPECT_EQ((*doc)["collection_id"], "Show");
  EXPECT_EQ((*doc)["profile_id"], "Evening");
  // An output that doesn't exist is null, whereas the lists below are empty arrays, so a reader
  // can go through them without a null check.
  for (const char* member : {"stream", "recording", "replay", "virtualcam", "ndi"}) {
    EXPECT_TRUE((*doc)[member].is_null()) << member;
  }
  for (const char* member : {"captures", "sources", "source_records"}) {
    EXPECT_EQ((*doc)[member], json::Value::array()) << member;
  }
  // The one member whose absence carries the meaning: there are no loops.
  EXPECT_FALSE(doc->contains("sidechain_cycles"));
  // The recording folder may not exist on the test machine; the free space is then that of a
  // parent folder, so only the type is checked.
  EXPECT_TRUE((*doc)["disk_free_mb"].is_number_unsigned());
  // Every member is there, and the text lists them by name.
  const auto text = json::value_to_text(*doc);
  EXPECT_LT(text.find("\"canvas\""), text.find("\"captures\""));
  EXPECT_LT(text.find("\"scene\""), text.find("\"source_records\""));
}

TEST(StudioStatsDocument, TheNewestUndoAndRedoLabels) {
  testing::ScratchFolder data;
  auto state = open_state(kCollection);
  // Two undo entries tell the newest from the oldest: the label must come from the back of the
  // stack.
  state.history.undo.push_back(UndoEntry{.label = "Add Mic"});
  state.history.undo.push_back(UndoEntry{.label = "Move Mic"});
  state.history.redo.push_back(UndoEntry{.label = "Hide Mic"});
  auto doc = studio_stats_document(data.path(), state);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ((*doc)["history"], parse(R"j({"redo":"Hide Mic","undo":"Move Mic"})j"));
}

TEST(StudioStatsDocument, SidechainCyclesAppearOnlyWhenThereAreSome) {
  testing::ScratchFolder data;
  auto state = open_state(kSelfKeyed);
  auto doc = studio_stats_document(data.path(), state);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ((*doc)["sidechain_cycles"], parse(R"j([{"key":"Self","source":"Self"}])j"));
}

TEST(StudioStatsDocument, TheLibraryNamesWhatTheStateDoesNotKnow) {
  testing::ScratchFolder data;
  auto state = open_state(kCollection);
  // Only the collection name is cleared. The library is read for it, yet the profile stays
  // "Evening" from the state.
  state.collection_name.reset();
  auto doc = studio_stats_document(data.path(), state);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ((*doc)["collection_id"], "Untitled");  // the new library's own entry
  EXPECT_EQ((*doc)["profile_id"], "Evening");
}

TEST(StudioStatsDocument, TheDiskUnderAFolderNotMadeYetIsItsNearestParents) {
  testing::ScratchFolder data;
  const auto made = data.path() / "made";
  std::filesystem::create_directories(made);
  struct Case {
    std::filesystem::path folder;
    std::filesystem::path want;
  };
  // The second case climbs two steps to reach the made folder. The third runs out of parents and
  // comes back as given, which counts on no entry of that name in the folder the test runs in.
  const Case cases[] = {
      {made, made},
      {made / "later" / "deeper", made},
      {"relative-and-missing", "relative-and-missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_existing_folder(c.folder), c.want) << c.folder;
}

TEST(EngineStatsJson, AQuietSnapshotLeavesTheOptionalMembersOut) {
  const auto doc = engine_stats_to_json(EngineStatsSnapshot{});
  // The names come out sorted, so the wanted list is in alphabetical order. Members such as
  // gpu_pct, restarted and missed_render are missing from it because an empty snapshot has nothing
  // to put there.
  std::vector<std::string> names;
  for (const auto& [name, value] : doc.items()) names.push_back(name);
  const std::vector<std::string> want = {"cpu",      "encode_ms", "encoded",       "encoding_ms", "fps",
                                         "frame_ms", "frames",    "lagged",        "memory_mb",   "missed_recent",
                                         "recovered", "restarts", "skipped"};
  EXPECT_EQ(names, want);
  // missed_recent is written even when nothing was missed, with its window and trouble flag.
  EXPECT_EQ(doc["missed_recent"]["window_s"], 60);
  EXPECT_EQ(doc["missed_recent"]["upload_trouble"], false);
}

TEST(EngineStatsJson, CountsTextsAndNumbersAsTheyAreWritten) {
  EngineStatsSnapshot s;
  s.frame_ms = 4.0;
  // JSON has no form for a value that is not a number, so it must be written as null.
  s.cpu = std::numeric_limits<double>::quiet_NaN();
  s.missed_render = 3;
  s.missed_gpu = 1;
  s.gpu_pct = 95.5;
  s.gpu_warning = gpu_busy_warning(95.5);
  s.restarted = {{"Camera", 2}};
  s.missed_recent.per_second = {5, 0, 7};
  // Compared as text because the written form matters: 4.0 has to keep its decimal, which
  // comparing the values would not show.
  const auto text = json::value_to_text(engine_stats_to_json(s));
  for (const char* part : {R"("frame_ms":4.0)", R"("cpu":null)", R"("missed_render":3)", R"("missed_gpu":1)",
                           R"("gpu_pct":95.5)", R"("restarted":[{"count":2,"name":"Camera"}])",
                           R"("per_second":[5,0,7])"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  // The encode count was left at zero, so it is not written, while the render and GPU counts of 3
  // and 1 are.
  EXPECT_EQ(text.find("missed_encode"), std::string::npos);
}

TEST(EngineStatsJson, TheAchievedRateIsTheShareOfPeriodsThatGotAFrame) {
  struct Case {
    EngineFigures figures;
    double want;
  };
  // The rate is the canvas rate times frames over frames plus missed: 540 of 600 periods at 60
  // gives 54. With no periods at all the answer is 0 and not a division by zero.
  const Case cases[] = {
      {{.frames = 0, .missed = 0, .canvas_fps = 30}, 0.0},
      {{.frames = 900, .missed = 0, .canvas_fps = 30}, 30.0},
      {{.frames = 540, .missed = 60, .canvas_fps = 60}, 54.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(achieved_fps(c.figures), c.want) << c.figures.frames;
}

TEST(EngineStatsJson, TheFrameRateIsMeasuredBetweenReadingsASecondApart) {
  using std::chrono::milliseconds;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // Carried from step to step, so the order of the steps matters: each result depends on the
  // sample an earlier one left behind.
  std::optional<FrameRateSample> sample;
  struct Step {
    milliseconds at;
    std::uint64_t frames, lagged;
    double want;
  };
  // The first step stores 540 frames at 0 s and the third finds 650 at 2 s, so (650 - 540) / 2 =
  // 55 and a new sample is stored. At 4 s, (900 - 650) / 2 = 125 is cut to the canvas rate of 60.
  // In the last step the count falls from 900 to 30, so no difference can be taken, and the
  // estimate 60 * 30 / 60 = 30 is answered although only 100 ms have passed.
  const Step steps[] = {
      {milliseconds(0), 540, 60, 54.0},      // no sample yet: the estimate
      {milliseconds(400), 600, 60, 54.0},    // within the second: the rate answered then
      {milliseconds(2000), 650, 70, 55.0},   // 110 frames in the 2 s since the sample
      {milliseconds(2500), 700, 70, 55.0},
      {milliseconds(4000), 900, 70, 60.0},   // 250 frames in 2 s: no more than the canvas
      {milliseconds(4100), 30, 30, 30.0},    // the engine started again: the estimate
  };
  for (const auto& s : steps) {
    const auto fps = sampled_fps(sample, t0 + s.at, {.frames = s.frames, .missed = s.lagged, .canvas_fps = 60});
    EXPECT_DOUBLE_EQ(fps, s.want) << s.at.count() << " ms";
  }
}

TEST(EngineStatsJson, ABusyGraphicsCardIsWarnedOfFrom90Percent) {
  EXPECT_EQ(gpu_busy_warning(std::nullopt), std::nullopt);
  // 89.6 would round to 90, so this shows that the limit is compared with the unrounded value.
  EXPECT_EQ(gpu_busy_warning(89.6), std::nullopt);
  // The limit itself already warns, and the percentage is written without decimals.
  EXPECT_EQ(gpu_busy_warning(90.0),
            "The graphics card is 90% busy: frames can be missed. Close a preview, use fewer or smaller blurs and "
            "shadows, or lower the canvas size or frame rate.");
}

}  // namespace
}  // namespace corvalith::studio
