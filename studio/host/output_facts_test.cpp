/*
 * Checks both reads against a bare StudioState and a temporary data folder: first with no stage,
 * where the settings fall back to the defaults, then with a small stage whose vertical canvas is
 * on.
 */
#include "studio/host/output_facts.hpp"

#include <gtest/gtest.h>

#include "store/testing/temp_folder.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(OutputFacts, WithNoStudioOpenTheSettingsAndTheCapStillCome) {
  store::testing::TempFolder data;
  StudioState state;
  state.stream_adjustments = StreamCap{4500, 2, true, false};
  const auto facts = encode_budget(state, data.path());
  EXPECT_EQ(facts.settings.video_kbps, studio_settings_default().video_kbps);
  EXPECT_FALSE(facts.split_visibility);
  EXPECT_FALSE(facts.vertical_on);
  EXPECT_FALSE(facts.replay_ok);
  EXPECT_EQ(facts.adjustments, state.stream_adjustments);
  EXPECT_TRUE(state.settings);  // loaded once, kept

  // Reads the same state a second time: the cap must still be there, because neither read takes it
  // out of the state.
  const auto info = stream_output_info(state, data.path());
  EXPECT_EQ(info.adjustments, state.stream_adjustments);
  EXPECT_FALSE(info.recording_active);
  EXPECT_FALSE(info.split_visibility);
}

TEST(OutputFacts, TheVerticalCanvasAndAHeldRecordingThatEnded) {
  store::testing::TempFolder data;
  StudioState state;
  state.stage = testing::stage_of(R"({"sources":[{"id":"scene","name":"Tall","settings":{"items":[]}}],
    "corvalith":{"vertical":{"on":true,"current_scene":"Tall"}}})");
  // The recording is present but not running, so recording_active has to follow its active()
  // answer and not its mere presence.
  state.recording.emplace(nullptr, 3);
  const auto info = stream_output_info(state, data.path());
  EXPECT_TRUE(info.vertical_on);
  EXPECT_FALSE(info.recording_active);
  EXPECT_FALSE(info.split_visibility);
}

}  // namespace
}  // namespace corvalith::studio
