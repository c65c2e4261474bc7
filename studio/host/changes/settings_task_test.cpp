/*
 * Applies settings to a Studio that is open, closed or busy with an output, and checks the notes,
 * the live canvas and engine rates, and the profile written to disk. Each test builds its own
 * fixture with a scratch folder, and the table test builds one per case, so no canvas or file
 * carries over.
 */
#include "studio/host/changes/settings_task.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "store/durable/save_worker.hpp"
#include "studio/lifecycle/canvas_change.hpp"
#include "studio/settings/profile_settings_read.hpp"
#include "studio/testing/scratch_folder.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kCollection = R"({"name":"Main","current_scene":"S","sources":[
  {"id":"scene","name":"S","uuid":"u1","settings":{"items":[]}}]})";

struct Fixture {
  // Declared before state so that it is destroyed after it: the folder outlasts the Studio that
  // uses it.
  testing::ScratchFolder data;
  StudioState state;

  explicit Fixture(bool open) {
    // Set even when the Studio is closed, so the task saves here and doesn't look the profile up
    // in the library.
    state.profile_path = data.path() / "profile.json";
    state.settings = studio_settings_default();
    if (open) state.stage = testing::stage_of(kCollection, canvas_of(*state.settings));
  }
  StudioSettings saved() {
    // Saves are queued, so the file is read only once the pending write is done, for up to five
    // seconds.
    EXPECT_TRUE(store::wait_for_queued_save_for(*state.profile_path, 5s));
    auto read = read_profile_settings(*state.profile_path);
    EXPECT_TRUE(read);
    return read ? *read : StudioSettings{};
  }
};

// Changes size, frame rate and sound rate together. One restart has to cover them all and leave no
// note behind.
TEST(SettingsTask, NothingOnAirTakesTheNewCanvasAndSoundRateAtOnce) {
  Fixture f(true);
  auto s = studio_settings_default();
  s.width = 1280;
  s.height = 720;
  s.fps = 60;
  s.sample_rate = 44100;
  auto notes = apply_settings_task(f.state, f.data.path(), s);
  ASSERT_TRUE(notes) << notes.error();
  EXPECT_TRUE(notes->empty()) << (*notes)[0];
  EXPECT_EQ(f.state.stage->canvas, (Canvas{1280, 720, 60}));
  EXPECT_EQ(f.state.stage->services.engine.sample_rate, 44100U);
  EXPECT_EQ(f.saved(), s);
}

// Each case differs from the default 1920 by 1080 at 30 fps and 48000 Hz in its own way; the last
// one changes nothing and expects no note.
TEST(SettingsTask, WhileAnOutputRunsTheCanvasWaitsForItsEnd) {
  struct Case {
    std::uint32_t width, fps, sample_rate;
    bool ntsc;
    std::string want;
  };
  const Case cases[] = {
      {1280, 30, 48000, false,
       "The new size and frame rate apply once streaming, recording, replay, NDI and the virtual camera are off."},
      {1920, 60, 48000, false,
       "The new size and frame rate apply once streaming, recording, replay, NDI and the virtual camera are off."},
      {1920, 30, 44100, false, "The sound rate applies after Corvalith restarts."},
      {1920, 30, 44100, true, "The sound rate and broadcast timing apply after Corvalith restarts."},
      {1920, 30, 48000, false, ""},
  };
  for (const auto& c : cases) {
    Fixture f(true);
    // An NDI output makes the Studio busy without a stream, so even a new frame rate alone gets
    // the general canvas note.
    f.state.ndi_output.emplace();  // something on the air
    auto s = studio_settings_default();
    s.width = c.width;
    s.height = c.width == 1920 ? 1080 : 720;
    s.fps = c.fps;
    s.sample_rate = c.sample_rate;
    s.fps_ntsc = c.ntsc;
    auto notes = apply_settings_task(f.state, f.data.path(), s);
    ASSERT_TRUE(notes) << notes.error();
    std::string joined;
    for (const auto& n : *notes) joined += n;
    EXPECT_EQ(joined, c.want) << c.width << " " << c.fps << " " << c.sample_rate;
    EXPECT_EQ(f.state.stage->canvas, (Canvas{1920, 1080, 30})) << "nothing applied while on the air";
    EXPECT_EQ(f.saved(), s) << "the settings are saved all the same";

    // Once the output stops, the change that waited is applied.
    f.state.ndi_output.reset();
    apply_pending_canvas(f.state);
    EXPECT_EQ(f.state.stage->canvas, canvas_of(s));
    EXPECT_EQ(f.state.stage->services.engine.sample_rate, c.sample_rate);
    // No notice may remain once the engine runs at the new rates.
    EXPECT_FALSE(restart_notice(f.state.stage->services.engine, s));
  }
}

TEST(SettingsTask, WithoutAStudioTheSettingsAreStoredAndSaved) {
  Fixture f(false);
  auto s = studio_settings_default();
  // With no stage and no outputs, a new bitrate has nothing to act on and is only stored and
  // saved.
  s.video_kbps = 4500;
  auto notes = apply_settings_task(f.state, f.data.path(), s);
  ASSERT_TRUE(notes);
  EXPECT_TRUE(notes->empty());
  EXPECT_EQ(f.state.settings, s);
  EXPECT_EQ(f.saved(), s);
}

// The failure comes from the canvas change, before the save is queued, so no profile file may
// appear and the stage keeps its old canvas.
TEST(SettingsTask, AnImpossibleCanvasLeavesTheOldSettingsAndSavesNothing) {
  Fixture f(true);
  auto s = studio_settings_default();
  s.width = 20000;  // beyond what the engine draws
  auto notes = apply_settings_task(f.state, f.data.path(), s);
  ASSERT_FALSE(notes);
  EXPECT_EQ(f.state.settings, studio_settings_default());
  EXPECT_EQ(f.state.stage->canvas, (Canvas{1920, 1080, 30}));
  EXPECT_FALSE(std::filesystem::exists(*f.state.profile_path));
}

}  // namespace
}  // namespace corvalith::studio
