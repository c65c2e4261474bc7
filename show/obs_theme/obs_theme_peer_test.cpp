// Against OBS Studio itself (Debian's, which has no browser source): the
// theme's scenes go in, each page is refused by OBS and says so in its row,
// the record keeps the scenes that were made, and the take-out leaves OBS's
// scenes as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/designs/builtin_designs.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/testing/real_obs.hpp"
#include "show/obs_theme/obs_theme_apply.hpp"
#include "show/obs_theme/obs_theme_state.hpp"
#include "show/obs_theme/obs_theme_take_out.hpp"
#include "show/testing/rig_testing.hpp"

namespace corvalith::show {
namespace {

using core::ThemeStepStatus;

// The key is what a plan's screens refer to, while the name follows the plan's prefix in the OBS
// scene name. Both lists stay empty, since these tests need no content on a screen.
core::Scene screen(std::string key, std::string name) { return {std::move(key), std::move(name), 640, 360, {}, {}}; }

class ObsThemePeerTest : public testing::RigFixture {
 protected:
  // GTEST_SKIP returns from SetUp, so without OBS neither the rig nor OBS is started and the test
  // body doesn't run. OBS has to be up before point_obs_at, which needs its port.
  void SetUp() override {
    if (!obs::testing::obs_installed()) GTEST_SKIP() << "OBS Studio isn't installed (scripts/install-deps --tests)";
    RigFixture::SetUp();
    ASSERT_TRUE(obs_.start()) << "OBS didn't start";
    core::Design d;
    d.id = "builtin.neon";
    d.name = "Neon";
    d.built_in = true;
    d.content = core::ThemeContent{{screen("starting_soon", "Starting Soon"), screen("brb", "Be Right Back")}, {}};
    engine_->builtin_designs().replace({d});
    point_obs_at(obs_.port());
  }
  // OBS's scenes with their sources, once its obs-websocket takes a sign-in.
  obs::ObsSceneList scenes() {
    // Twenty tries with half a second between them give OBS about ten seconds to open its
    // websocket. A failed sign-in and a failed listing are both just tried again.
    for (int attempt = 0; attempt < 20; ++attempt) {
      auto client = async::block_on(runtime_.executor(), obs::obs_open_client("127.0.0.1", obs_.port(), std::nullopt));
      if (client && *client) {
        auto list = async::block_on(runtime_.executor(), obs::obs_list_scenes(**client));
        if (list && *list) return std::move(**list);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // ADD_FAILURE doesn't stop the test: the empty list goes back to the caller, where the check
    // for two scenes ends it.
    ADD_FAILURE() << "OBS's obs-websocket didn't answer";
    return {};
  }

  obs::testing::RealObs obs_;
};

// Both pages are refused after their scenes were made, so the take-out has to work from a record
// of scenes without pages.
TEST_F(ObsThemePeerTest, APutRefusedHalfWayIsTakenOutCleanly) {
  const obs::ObsSceneList before = scenes();
  ASSERT_EQ(before.scenes.size(), 2u);

  core::ThemePlan plan{"Neon \u00b7 ",
                       {{"starting_soon", core::place::New{}, std::nullopt, core::ScreenRole::Starting},
                        {"brb", core::place::New{}, std::string("Just Chatting"), core::ScreenRole::Brb}}};
  // With the alert style off there is no alerts row, which leaves the two screens and then the
  // roles.
  plan.alert_style = false;
  auto put = async::block_on(runtime_.executor(), obs_theme_apply(engine_, "builtin.neon", plan)).value();
  ASSERT_TRUE(put.has_value()) << engine::to_text(put.error());
  ASSERT_EQ(put->steps.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(put->steps[i].status, ThemeStepStatus::Failed) << put->steps[i].id;
    EXPECT_EQ(put->steps[i].detail, "OBS answered with an error: API error: InvalidInputKind");
  }
  EXPECT_EQ(put->steps[2].detail, "Start show uses 0 of them.");
  // A put whose screens all failed still leaves a record. Without it the two scenes would stay in
  // OBS with nothing to say who made them.
  const auto kept = run(obs_theme_state(*engine_)).value();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->made_scenes, (std::vector<std::string>{"Neon \u00b7 Starting Soon", "Neon \u00b7 Be Right Back"}));
  EXPECT_EQ(kept->scene_before, std::string("Gameplay"));
  // The two scenes from before and the two the put made.
  EXPECT_EQ(scenes().scenes.size(), 4u);

  auto out = async::block_on(runtime_.executor(), obs_theme_take_out(engine_)).value();
  ASSERT_TRUE(out.has_value()) << engine::to_text(out.error());
  EXPECT_EQ(out->steps[0].status, ThemeStepStatus::Done) << out->steps[0].detail;
  EXPECT_EQ(out->steps[0].detail, "Took out 2 scenes and Corvalith's sources.");
  // The whole listing is compared, sources included, so a leftover item in one of the user's
  // scenes would show up here too.
  EXPECT_EQ(scenes(), before);
  EXPECT_FALSE(run(obs_theme_state(*engine_)).value().has_value());
}

}  // namespace
}  // namespace corvalith::show
