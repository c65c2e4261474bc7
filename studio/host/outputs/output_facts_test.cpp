/*
 * Checks the gathered facts and the status objects on StudioStates filled by hand. Outputs are
 * made with a null engine, which is enough to have an output that is held but not active. The
 * status tests rely on that to look at names, precedence and absent fields, and the rounding is
 * tried by itself.
 */
#include "studio/host/outputs/output_facts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "store/testing/temp_folder.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// Its quality names the vertical canvas, yet the status object is filed under the map's key and
// not under anything in here.
const golive::EncodeGroup kVerticalGroup{.quality = {.canvas = golive::DestinationCanvas::Vertical}};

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

  // The second read finds the settings the first one left in the state.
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
  // The recording object is there but its output isn't active, so being held alone must not count
  // as recording.
  state.recording.emplace(nullptr, 3);
  const auto info = stream_output_info(state, data.path());
  EXPECT_TRUE(info.vertical_on);
  EXPECT_FALSE(info.recording_active);
  EXPECT_FALSE(info.split_visibility);
}

TEST(OutputsStatus, NothingWithoutOutputsAndAGroupNamedMainHidesTheStudiosStream) {
  StudioState state;
  EXPECT_FALSE(outputs_status(state));

  // Outputs the engine doesn't run: no encode time, nothing skipped.
  state.stream_output.emplace(nullptr, 7);
  auto alone = outputs_status(state);
  ASSERT_TRUE(alone);
  ASSERT_EQ(alone->size(), 1U);
  EXPECT_FALSE((*alone)["main"].contains("encode_ms"));
  EXPECT_EQ((*alone)["main"]["engine_skipped"], 0U);
  EXPECT_EQ((*alone)["main"]["active"], false);

  // An hour is 3600 seconds, so the bound of 3000 below leaves room, while the Studio's own stream
  // would report about 0.
  const auto an_hour_ago = std::chrono::steady_clock::now() - std::chrono::hours(1);
  state.encode_groups.emplace("main", RunningGroup{.output = StudioOutput(nullptr, 8), .started = an_hour_ago});
  state.encode_groups.emplace("vertical", RunningGroup{.output = StudioOutput(nullptr, 9), .spec = kVerticalGroup});
  state.stream_started_at = std::chrono::steady_clock::now();
  const auto both = outputs_status(state);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->size(), 2U);
  // The group started an hour ago, the Studio's stream just now: the group's object is the one shown.
  EXPECT_GT((*both)["main"]["seconds"].get<double>(), 3000.0);
  EXPECT_TRUE((*both)["vertical"].contains("engine_skipped"));
}

TEST(OutputsStatus, TheEncodeTimeToATenthOfAMillisecond) {
  struct Case {
    float ms;
    json::Value want;
  };
  // 4.25 is exact as a float: times ten it is 42.5, which rounds away from zero to 43 and so to
  // 4.3. 0.04 becomes 0.4 and rounds to 0.
  const Case cases[] = {{4.26F, 4.3}, {4.25F, 4.3}, {0.04F, 0.0}, {12.0F, 12.0},
                        {std::numeric_limits<float>::quiet_NaN(), nullptr},
                        {std::numeric_limits<float>::infinity(), nullptr}};
  for (const auto& c : cases) EXPECT_EQ(encode_ms_value(c.ms), c.want) << c.ms;
}

}  // namespace
}  // namespace corvalith::studio
