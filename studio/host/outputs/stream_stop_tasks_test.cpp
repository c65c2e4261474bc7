/*
 * Drives the stop calls on states filled by hand with outputs that no engine runs, so what is
 * checked is the state's own slots, flags and signals. The switch test adds a second thread that
 * waits as a group's user would. The save test goes through the save worker, and so waits for it
 * before looking at the disk.
 */
#include "studio/host/outputs/stream_stop_tasks.hpp"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "store/durable/save_worker.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

const golive::EncodeGroup kVerticalGroup{.quality = {.canvas = golive::DestinationCanvas::Vertical}};

using namespace std::chrono_literals;

// Outputs the engine no longer runs: held by the state, not live.
StudioOutput ended() { return StudioOutput(nullptr, 9); }

TEST(StreamStopTasks, StoppingTheStreamEmptiesEveryStreamSlotAndNeverFails) {
  StudioState state;
  stop_stream(state);  // nothing runs
  state.stream_output.emplace(ended());
  state.vertical_stream_output.emplace(ended());
  state.lighter_stream_output.emplace(ended());
  // Set apart from the output's slot, so emptying the slot alone would leave it raised for the
  // next stream.
  state.lighter_without_b_frames = true;
  state.encode_groups.emplace("main", RunningGroup{.output = ended()});
  state.stream_started_at = std::chrono::steady_clock::now();
  state.recording.emplace(ended());
  stop_stream(state);
  EXPECT_FALSE(state.stream_output || state.vertical_stream_output || state.lighter_stream_output ||
               state.stream_started_at);
  EXPECT_TRUE(state.encode_groups.empty());
  EXPECT_FALSE(state.lighter_without_b_frames);
  EXPECT_TRUE(state.recording);  // not a stream

  stop_light_stream(state);  // none runs: the cap flag still clears
  state.lighter_without_b_frames = true;
  stop_light_stream(state);
  EXPECT_FALSE(state.lighter_without_b_frames);
  state.vertical_stream_output.emplace(ended());
  stop_vertical_stream(state);
  EXPECT_FALSE(state.vertical_stream_output);
}

TEST(StreamStopTasks, AGroupClosedForASwitchWakesItsWaitersWithTheSwitchRaised) {
  StudioState state;
  state.encode_groups.emplace("main", RunningGroup{.output = ended()});
  // This group stays in the map when "main" closes, but its output isn't live, so the start time
  // and the profile still go.
  state.encode_groups.emplace("vertical", RunningGroup{.output = ended(), .spec = kVerticalGroup});
  state.stream_started_at = std::chrono::steady_clock::now();
  state.stream_profile.emplace();
  // Shared with the group, so the signal can still be used after the close has erased the group
  // from the map.
  auto signal = state.encode_groups.at("main").switch_signal;
  bool saw_switch = false;
  std::thread waiter([&] {
    std::unique_lock lock(signal->lock);
    // The predicate makes the order of the two threads irrelevant: a switch raised before the wait
    // begins is seen at once. The 10 s limit keeps the join from hanging if none comes.
    saw_switch = signal->changed.wait_for(lock, 10s, [&] { return signal->switching; });
  });
  close_encode_group(state, "main", GroupClose::Switch);
  // `saw_switch` is a plain bool written by the other thread, so it may be read only after the
  // join.
  waiter.join();
  EXPECT_TRUE(saw_switch);
  EXPECT_FALSE(state.encode_groups.contains("main"));
  EXPECT_FALSE(state.stream_started_at || state.stream_profile);  // nothing left live

  close_encode_group(state, "none such", GroupClose::Stop);
  EXPECT_EQ(state.encode_groups.size(), 1U);
  // Fetched before the close, since the map entry is gone afterwards.
  const auto vertical = state.encode_groups.at("vertical").switch_signal;
  close_encode_group(state, "vertical", GroupClose::Stop);
  EXPECT_TRUE(state.encode_groups.empty());
  EXPECT_FALSE(vertical->switching);  // a plain stop
}

TEST(StreamStopTasks, AnInstallSavesTheOpenCollectionOnly) {
  store::testing::TempFolder dir;
  const auto carried = dir.path() / "carried.json";
  const auto own = dir.path() / "own.json";
  StudioState state;
  save_after_install(state, carried);  // no Studio open
  state.stage = testing::stage_of(R"({"sources":[{"id":"scene","name":"Main","settings":{"items":[]}}]})");
  state.fresh_collection = true;
  save_after_install(state, carried);  // a blank canvas is never saved
  // Saves are written in the background; without this wait, a file written late would go unnoticed
  // by the check for its absence.
  ASSERT_TRUE(store::wait_for_saves(5s));
  EXPECT_FALSE(std::filesystem::exists(carried));

  state.fresh_collection = false;
  save_after_install(state, carried);
  // The save before this line had no path of its own and went to `carried`; the next one prefers
  // `own`, so both files exist at the end.
  state.collection_path = own;
  save_after_install(state, carried);
  ASSERT_TRUE(store::wait_for_saves(5s));
  EXPECT_TRUE(std::filesystem::exists(carried));
  EXPECT_TRUE(std::filesystem::exists(own));
}

}  // namespace
}  // namespace corvalith::studio
