/*
 * Runs the scene step against an attached Studio stage, with no producer at all, and against a
 * fake OBS. Besides the returned row, the tests read the stage's current scene or the last request
 * OBS received, which shows whether a switch really went out.
 */
#include "show/sequence/scene_switch_step.hpp"

#include <gtest/gtest.h>

#include "obs/testing/fake_obs.hpp"
#include "show/testing/rig_testing.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::show {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeReply;
using studio::testing::parse;

// Main has a visible image, while Other has no items and starts on air. Switching to Main is
// therefore a visible change, and Other serves as the empty scene.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"image_source","name":"Logo"},
  {"id":"scene","name":"Main","settings":{"items":[{"id":1,"name":"Logo","visible":true}]}},
  {"id":"scene","name":"Other","settings":{"items":[]}}],
  "current_program_scene":"Other","current_scene":"Other","transitions":[],"current_transition":"Cut"})j";

class SceneSwitchStep : public testing::RigFixture {};

TEST_F(SceneSwitchStep, TheStudioPutsTheSceneOnAir) {
  auto host = attach(kCollection);
  auto step = run(switch_scene_step(*engine_, "live_scene", "Live scene", "Main"));
  EXPECT_EQ(step, (core::ShowStep{"live_scene", "Live scene", "done", "The Studio is on \"Main\"."}));
  auto state = studio::apply_studio_edit(*host->stage, studio::command::ScenesState{});
  EXPECT_EQ((*state)["current"], "Main");

  // Without a picture the scene on air stays.
  step = run(switch_scene_step(*engine_, "ending_scene", "Ending scene", "Other"));
  // Main was put on air just above, so finding it still current shows that the skipped step
  // switched nothing.
  EXPECT_EQ(step.status, "skipped");
  EXPECT_EQ((*studio::apply_studio_edit(*host->stage, studio::command::ScenesState{}))["current"], "Main");
}

TEST_F(SceneSwitchStep, NoProducerOrAFailurePassedInFailsTheStep) {
  point_obs_nowhere();
  auto step = run(switch_scene_step(*engine_, "starting_scene", "Starting scene", "Main"));
  EXPECT_EQ(step, (core::ShowStep{"starting_scene", "Starting scene", "failed", "Studio isn't started."}));
  // A refused rig handed in must end up in the row as it stands. Looking the rig up again would
  // give "Studio isn't started." here instead of "Taken.".
  const EngineResult<Rig> refused = std::unexpected(engine::EngineError::conflict("Taken."));
  step = run(switch_scene_step(*engine_, "live_scene", "Live scene", "Main", &refused));
  EXPECT_EQ(step, (core::ShowStep{"live_scene", "Live scene", "failed", "Taken."}));
}

TEST_F(SceneSwitchStep, OnObsAnEmptySceneIsSkippedAndAnUnknownAnswerStillSwitches) {
  // Captured by reference and flipped halfway, so the same rig and scene first get a clear answer
  // and then none.
  std::atomic<bool> listing_fails = false;
  FakeObs obs([&](const std::string& type, const json::Value& data) -> FakeReply {
    if (type == "GetSceneList") {
      return {100, parse(R"({"currentProgramSceneName":"Main","scenes":[{"sceneName":"Intro","sceneIndex":0},
        {"sceneName":"Main","sceneIndex":1}]})")};
    }
    if (type == "GetSceneItemList") {
      if (listing_fails) return {500};
      // Intro does have an item, but it is an audio capture without a picture, so the scene counts
      // as empty even though the item is enabled.
      if (data["sceneName"] == "Intro") {
        return {100, parse(R"({"sceneItems":[{"sceneItemId":1,"sourceName":"Mic","inputKind":"wasapi_input_capture"}]})")};
      }
      return {100, parse(R"({"sceneItems":[]})")};
    }
    if (type == "GetSceneItemEnabled") return {100, parse(R"({"sceneItemEnabled":true})")};
    return {100};
  });
  point_obs_at(obs.port());
  auto rig = run(rig_require_studio_running(*engine_));
  ASSERT_TRUE(rig.has_value());

  auto step = run(switch_scene_step(*engine_, "live_scene", "Live scene", "Intro", &rig));
  EXPECT_EQ(step.status, "skipped");
  EXPECT_EQ(step.detail, "\"Intro\" is empty, so the on-air scene stays. Pick another in Show settings.");
  // The item query came last, so no scene change followed it.
  EXPECT_EQ(obs.requests().back(), "GetSceneItemEnabled");

  // With the item list refused, nobody can tell whether Intro is empty, and the step must switch
  // anyway.
  listing_fails = true;
  step = run(switch_scene_step(*engine_, "live_scene", "Live scene", "Intro", &rig));
  EXPECT_EQ(step, (core::ShowStep{"live_scene", "Live scene", "done", "OBS is on \"Intro\"."}));
  EXPECT_EQ(obs.requests().back(), "SetCurrentProgramScene");
}

}  // namespace
}  // namespace corvalith::show
