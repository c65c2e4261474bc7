// The instant replay on a real engine: a saved replay plays on air in its scene
// and the scene before comes back; the waits and limits on a clock of the test's.
#include "studio/host/outputs/studio_tick.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "studio/document/lookups.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/host/outputs/replay_tasks.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/own_engine/source_views.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::studio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// "Replay" is the one scene that holds the replay source, so a loaded file names it as the scene
// to show. "Main" is on air at first, and "Other" is there for a user to switch to.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"corvalith_replay","versioned_id":"corvalith_replay","name":"Instant Replay","settings":{}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Red","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"Other","settings":{"id_counter":1,"items":[{"name":"Red","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"Replay","settings":{"id_counter":1,"items":[{"name":"Instant Replay","id":1}]}}]})";

// Calls `studio_tick` directly on a real engine, either with the real time or with a time moved
// ahead, so that limits of up to two minutes pass without waiting for them.
class InstantReplayTick : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / fmt::format("corvalith-tick-{}", ::getpid());
    fs::create_directories(dir_);
    state_.stage = testing::stage_of(kCollection, Canvas{64, 36, 30});
    ASSERT_TRUE(running_engine(*state_.stage));
    // A buffer the engine no longer runs: only its being there counts here.
    state_.replay_buffer.emplace(nullptr, 7);
    // A tick looks for a saved file only when both the buffer and this status are set. Tests
    // announce a file through `set_saved`.
    state_.replay_saves = std::make_shared<ReplaySaveStatus>();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path clip(std::string_view name, double seconds) {
    const auto file = dir_ / name;
    auto made = ziroraraz::ChildProcess::start(
        {"/usr/bin/ffmpeg",
         {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
          fmt::format("testsrc2=s=64x36:r=25:d={}", seconds), "-c:v", "ffv1", file.string()}});
    EXPECT_TRUE(made);
    // Waits for FFmpeg to end, so that the clip is whole before a test announces it.
    EXPECT_EQ(made->wait(), 0);
    return file;
  }

  // Ticks as the desktop does until `done` or 15 s pass.
  bool tick_until(const std::function<bool()>& done) {
    // Longer than the 10 s a replay may take to open, so a replay that gives up does so within
    // this wait.
    const auto until = Clock::now() + 15s;
    while (Clock::now() < until) {
      // Ticks before asking `done`, which so sees what this very tick changed.
      studio_tick(state_, Clock::now());
      if (done()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  std::string on_air() { return program_scene(*state_.stage); }

  fs::path dir_;
  StudioState state_;
};

TEST_F(InstantReplayTick, ASavedReplayPlaysOnAirThenTheSceneBeforeComesBack) {
  const auto file = clip("Replay 1.mkv", 1.0);
  state_.replay_saves->set_saved(file);
  // The tick that loads the file also asks for its state right away. The source isn't expected to
  // report playing that soon, so the replay is still pending here.
  studio_tick(state_, Clock::now());
  ASSERT_TRUE(state_.instant_replay.pending);
  EXPECT_EQ(state_.instant_replay.pending->scene, "Replay");
  EXPECT_EQ(state_.instant_replay.pending->source, "Instant Replay");

  ASSERT_TRUE(tick_until([&] { return on_air() == "Replay"; }));
  ASSERT_TRUE(state_.instant_replay.playing);
  EXPECT_EQ(state_.instant_replay.playing->scene_before, "Main");
  // The clip lasts 1 s, but the scene stays for at least 1.5 s, since a replay on air isn't looked
  // at before that.
  ASSERT_TRUE(tick_until([&] { return on_air() == "Main"; }));
  EXPECT_FALSE(state_.instant_replay.playing);

  // The same file told again, written another way, is not played twice.
  state_.replay_saves->set_saved(fs::path(dir_.string() + "//" + file.filename().string()));
  // `last_seen` holds the first spelling, and paths compare by component, so the doubled slash
  // doesn't make this a new file.
  studio_tick(state_, Clock::now());
  EXPECT_FALSE(state_.instant_replay.pending);

  // The next saved replay takes the source's place and plays from its start.
  state_.replay_saves->set_saved(clip("Replay 1b.mkv", 1.0));
  ASSERT_TRUE(tick_until([&] { return on_air() == "Replay"; }));
  // The clip is 1 s long, so a source that had stayed at the end of the file before would read
  // about 1000 ms.
  EXPECT_LT(media_status(*state_.stage, "Instant Replay")->time_ms, 900);
  ASSERT_TRUE(tick_until([&] { return on_air() == "Main"; }));
}

TEST_F(InstantReplayTick, AReplayStillPlayingComesOffAirAfterTwoMinutes) {
  // Eight seconds outlast the real time this test takes, so the source still reports playing and
  // only the limit can end the replay.
  state_.replay_saves->set_saved(clip("Replay 2.mkv", 8.0));
  ASSERT_TRUE(tick_until([&] { return on_air() == "Replay"; }));
  // The start on air was taken from the real clock a moment ago, so 119 s ahead is still within
  // the 120 s limit and 121 s is past it.
  studio_tick(state_, Clock::now() + 119s);
  EXPECT_EQ(on_air(), "Replay");
  studio_tick(state_, Clock::now() + 121s);
  EXPECT_EQ(on_air(), "Main");
}

TEST_F(InstantReplayTick, AReplayThatCantBeLoadedOrNeverPlaysStaysOffAir) {
  // A file the engine can't open is a failed load: nothing waits for it.
  state_.replay_saves->set_saved(dir_ / "never written.mkv");
  // The path is remembered before the load is tried, so the later ticks of this test don't try the
  // same file again.
  studio_tick(state_, Clock::now());
  EXPECT_FALSE(state_.instant_replay.pending);

  const auto t0 = Clock::now();
  // No source has the name "Nope", so no status ever answers and only the 10 s wait can end it.
  state_.instant_replay.pending = PendingReplay{"Replay", "Nope", t0};
  // The wait must be exceeded, not just reached: at exactly 10 s the replay is still pending, and
  // 100 ms later it is dropped.
  studio_tick(state_, t0 + 10s);
  EXPECT_TRUE(state_.instant_replay.pending);
  studio_tick(state_, t0 + 10s + 100ms);
  EXPECT_FALSE(state_.instant_replay.pending);
  EXPECT_FALSE(state_.instant_replay.playing);
  EXPECT_EQ(on_air(), "Main");
}

TEST_F(InstantReplayTick, AReplaySavedWhileItsSceneIsOnAirChangesNoScene) {
  // With its scene already on air and no replay recorded as playing, the file is loaded but
  // nothing is left pending. So no scene is remembered to come back to, and "Replay" stays.
  ASSERT_TRUE(switch_program_scene(*state_.stage, "Replay"));
  state_.replay_saves->set_saved(clip("Replay 3.mkv", 1.0));
  studio_tick(state_, Clock::now());
  EXPECT_FALSE(state_.instant_replay.pending);
  EXPECT_FALSE(state_.instant_replay.playing);
  EXPECT_EQ(on_air(), "Replay");
}

TEST_F(InstantReplayTick, TheEndLeavesAScenePutOnAirMeanwhile) {
  // A replay whose source can't be read: over once 10 s have passed.
  const auto t0 = Clock::now();
  for (const std::string user_scene : {"Replay", "Other"}) {
    // Needed in each round, since the first one ends with "Main" on air.
    ASSERT_TRUE(switch_program_scene(*state_.stage, "Replay"));
    state_.instant_replay.playing = PlayingReplay{"Main", "Replay", "Nope", t0};
    if (user_scene != "Replay") {
      ASSERT_TRUE(switch_program_scene(*state_.stage, user_scene));
    }
    // At exactly 10 s an unreadable source doesn't count as over yet; the tick 100 ms later ends
    // it.
    studio_tick(state_, t0 + 10s);
    EXPECT_TRUE(state_.instant_replay.playing) << user_scene;
    studio_tick(state_, t0 + 10s + 100ms);
    EXPECT_FALSE(state_.instant_replay.playing) << user_scene;
    // The playing record is dropped in both rounds, but "Main" comes back only if the replay's
    // scene is still the one on air.
    EXPECT_EQ(on_air(), user_scene == "Replay" ? "Main" : "Other");
  }
}

TEST(StudioTick, DoesNothingWithoutAStudio) {
  StudioState state;
  // An hour is far past the 10 s wait, so a tick that went on without a stage couldn't leave this
  // pending.
  state.instant_replay.pending = PendingReplay{"Replay", "Instant Replay", Clock::now() - 1h};
  studio_tick(state, Clock::now());
  EXPECT_TRUE(state.instant_replay.pending);
}

}  // namespace
}  // namespace corvalith::studio
