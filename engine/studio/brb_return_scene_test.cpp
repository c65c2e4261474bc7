/*
 * Checks the order of choice: the remembered scene wins, an absent or empty one gives way to the
 * show's live scene, and when that is empty too the call fails, whichever way the remembered one
 * is missing.
 */
#include "engine/studio/brb_return_scene.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

TEST(BrbReturnScene, TheRememberedSceneThenTheShowsLiveSceneElseNoReturnScene) {
  core::ShowConfig show;
  show.live_scene = "Live";
  EXPECT_EQ(brb_return_scene("Game", show).value(), "Game");
  EXPECT_EQ(brb_return_scene(std::nullopt, show).value(), "Live");
  EXPECT_EQ(brb_return_scene(std::string(), show).value(), "Live");

  show.live_scene = "";
  for (const auto& remembered : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto none = brb_return_scene(remembered, show);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), no_return_scene_error());
  }
}

}  // namespace
}  // namespace corvalith::engine
