/*
 * Calls single passes directly instead of the endless task, so no clock is involved. look() names
 * a front program, runs one pass with the fixture's task_ and returns the scene on program. As
 * task_ lives through a whole test, the order of the looks matters: each is judged against the
 * program the one before it left behind.
 */
#include "show/tools/game_scenes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/studio/studio_tools.hpp"
#include "show/rig/rig.hpp"
#include "show/testing/rig_testing.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show {
namespace {

constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"scene","name":"Live","settings":{"items":[]}},
  {"id":"scene","name":"Game","settings":{"items":[]}},
  {"id":"scene","name":"Race","settings":{"items":[]}},
  {"id":"scene","name":"Break","settings":{"items":[]}}],
  "current_program_scene":"Live","current_scene":"Live",
  "transitions":[],"current_transition":"Cut"})j";

// A Studio whose desktop names the program in front as the test says.
class FrontHost final : public testing::StageHost {
 public:
  FrontHost() : StageHost(kCollection) {}
  void put_front(std::optional<std::string> app) {
    // The front program is written by the test and read by the pass, so both sides take the lock.
    // The coroutine below doesn't suspend while it holds it.
    std::lock_guard lock(mutex_);
    front_ = std::move(app);
  }
  studio::HostTask<json::Value> running_apps(bool) override {
    std::lock_guard lock(mutex_);
    if (!front_) co_return json::Value{{"front", nullptr}, {"running", json::Value::array()}};
    co_return json::Value{{"front", *front_}, {"running", json::Value::array()}};
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> front_;
};

class GameScenes : public testing::RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    host_ = std::make_shared<FrontHost>();
    engine::set_studio_host(*engine_, host_);
    core::ScenesConfig scenes;
    scenes.brb_scene = "Break";
    // The padded, mixed-case name checks trimming and letter case. "game" is listed twice up to
    // its case, so a switch to Break would show that the later pair had won.
    scenes.game_scenes = {{" Racer.EXE ", "Race"}, {"game", "Game"}, {"GAME", "Break"}};
    engine_->studio().set_scenes(scenes);
  }
  // One look with the program in front; the scene on program afterwards.
  std::string look(std::optional<std::string> front) {
    host_->put_front(std::move(front));
    run(game_scenes_pass(*engine_, task_));
    auto state = run(rig_current_state(*engine_, Rig{}));
    return state && state->current ? *state->current : "";
  }
  void put_on(std::string scene) { ASSERT_TRUE(run(rig_scene_action(*engine_, Rig{}, std::move(scene)))); }

  std::shared_ptr<FrontHost> host_;
  GameScenesTask task_;
};

TEST_F(GameScenes, AListedProgramComingToTheFrontPutsItsSceneOnOnce) {
  EXPECT_EQ(look("racer.exe"), "Race") << "trimmed, any letter case";
  // Moves program away by hand; a second switch to Race would otherwise go unseen.
  put_on("Live");
  EXPECT_EQ(look("racer.exe"), "Live") << "staying in front switches nothing";
  // The editor has no scene, but it is remembered as the front program.
  EXPECT_EQ(look("editor"), "Live");
  EXPECT_EQ(look("game"), "Game") << "the first pair naming it";
  // Nothing in front switches nothing, yet it clears the remembered program, so the same game
  // counts as a change two lines on.
  EXPECT_EQ(look(std::nullopt), "Game");
  put_on("Live");
  EXPECT_EQ(look("game"), "Game") << "back in front after nothing was";
}

TEST_F(GameScenes, TheBreakSceneIsNotInterruptedAndTheChangeIsUsedUp) {
  put_on("Break");
  // The pass picks Game and then stops because the break scene is on. "game" is remembered all the
  // same, so the look after Live is put on finds no change.
  EXPECT_EQ(look("game"), "Break");
  put_on("Live");
  EXPECT_EQ(look("game"), "Live");
}

TEST_F(GameScenes, EmptyingTheListForgetsTheProgramInFront) {
  EXPECT_EQ(look("game"), "Game");
  put_on("Live");
  const core::ScenesConfig listed = engine_->studio().scenes();
  core::ScenesConfig none = listed;
  none.game_scenes.clear();
  engine_->studio().set_scenes(none);
  // With an empty list the pass resets its memory and returns before it asks the desktop.
  EXPECT_EQ(look("game"), "Live");
  engine_->studio().set_scenes(listed);
  EXPECT_EQ(look("game"), "Game") << "counts as new again";
}

TEST_F(GameScenes, WithoutTheStudioNothingHappensAndNothingIsUsedUp) {
  host_->open = false;
  point_obs_nowhere();
  host_->put_front("game");
  run(game_scenes_pass(*engine_, task_));
  // The pass ended for want of a Studio, before the pick, so "game" is still a new program once
  // the Studio is open.
  EXPECT_EQ(task_.last_front_app, std::nullopt);
  host_->open = true;
  EXPECT_EQ(look("game"), "Game");
}

}  // namespace
}  // namespace corvalith::show
