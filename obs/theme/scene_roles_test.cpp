/*
 * Checks the break-name test, the camera cursor, the live score, the proposed plan and the naming
 * of target scenes against small hand-built scene lists, with no OBS connection. Helpers build
 * items and lists, and a third reads one screen's pick back out of a finished plan. The live
 * scores are pinned as exact numbers, so a changed weight shows up here as well as in the picks
 * that rest on it.
 */
#include "obs/theme/scene_roles.hpp"

#include <gtest/gtest.h>

namespace corvalith::obs {
namespace {

// The id is 1 for every item, so tests can tell items apart only by source, kind or address.
ObsSceneItem item(std::string source, std::optional<std::string> kind, bool enabled = true) {
  return ObsSceneItem{1, std::move(source), enabled, std::move(kind)};
}

TEST(SceneRolesTest, TellsBreakScenesByWordsAnywhereInTheName) {
  for (const char* name : {"Be Right Back", "STARTING SOON", "Intermission 2", "Outro", "Pending", "BRB"}) {
    EXPECT_TRUE(is_break_scene_name(name)) << name;
  }
  EXPECT_FALSE(is_break_scene_name("Gameplay"));
}

TEST(SceneRolesTest, TheCameraCursorTakesOnlyWholeCameraKindsAndMovesOnPastEach) {
  // Only indexes 2 and 4 may come back: a missing kind, an upper-case spelling and the `_v3`
  // ending are all passed over.
  const std::vector<ObsSceneItem> items{item("none", std::nullopt), item("upper", "DSHOW_INPUT"),
                                        item("cam", "dshow_input"), item("near", "av_capture_input_v3"),
                                        item("mac", "macos-avcapture-fast")};
  std::span<const ObsSceneItem> rest(items);
  const auto* first = camera_inputs(rest);
  ASSERT_NE(first, nullptr);
  // Comparing addresses shows that the cursor points into the caller's items and returns no copy,
  // so the vector must outlive the result.
  EXPECT_EQ(first, &items[2]);
  const auto* second = camera_inputs(rest);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->source, "mac");
  EXPECT_EQ(camera_inputs(rest), nullptr);
  EXPECT_EQ(camera_inputs(rest), nullptr);
  std::span<const ObsSceneItem> empty;
  EXPECT_EQ(camera_inputs(empty), nullptr);
}

TEST(SceneRolesTest, ScoresTheLiveSceneByNameSourcesAndWhatOBSShows) {
  ObsSceneList list{"Main", {}};
  const ObsScene main{"Main", {item("Display", "display_capture"), item("Cam", "v4l2_input")}};
  EXPECT_EQ(live_scene_score(list, main), 11u);
  // An enabled display capture still gives 0 here, so the name has to outweigh the sources.
  const ObsScene recording{"Recording", {item("Display", "display_capture")}};
  EXPECT_EQ(live_scene_score(list, recording), 0u);
  const ObsScene off_capture{"Game", {item("Game", "game_capture", false)}};
  EXPECT_EQ(live_scene_score(list, off_capture), 7u);
}

ObsSceneList scenes(std::vector<ObsScene> s, std::optional<std::string> current = std::nullopt) {
  return ObsSceneList{std::move(current), std::move(s)};
}

const std::vector<std::string> kKeys{"starting_soon", "in_game", "just_chatting", "brb", "ending", "credits"};

// None can mean a missing key or a screen with nothing under it, which is why the last plan below
// has its size checked too.
std::optional<std::string> under(const core::ThemePlan& plan, std::string_view key) {
  for (const auto& s : plan.screens) {
    if (s.key == key) return s.under;
  }
  return std::nullopt;
}

TEST(SceneRolesTest, PlansEveryScreenAsANewSceneWithTheGuessedScenesUnderIt) {
  // Equal scores: the first one wins.
  const auto tie = scenes({{"Game", {item("G", "game_capture", false)}}, {"Stream", {item("G", "game_capture", false)}}});
  auto plan = default_theme_plan("Neon ", kKeys, tie, {"Alerts"}, {});
  EXPECT_EQ(under(plan, "in_game"), "Game");
  ASSERT_EQ(plan.screens.size(), kKeys.size());
  EXPECT_EQ(plan.screens[0].role, core::ScreenRole::Starting);
  EXPECT_EQ(plan.screens[3].role, core::ScreenRole::Brb);
  EXPECT_FALSE(plan.screens[5].role);
  EXPECT_EQ(plan.hide_old, std::vector<std::string>{"Alerts"});
  EXPECT_TRUE(plan.switch_to_starting && plan.alert_style && !plan.mic_on_breaks);
  for (const auto& s : plan.screens) EXPECT_EQ(s.place, core::Place(core::place::New{}));

  // Nothing scores: the first scene that is neither a break nor a recording.
  const auto plain = scenes({{"Starting", {}}, {"Recording", {}}, {"Desk", {}}});
  // "Starting" is a break and "Recording" a recording, so the third scene is taken although it has
  // no sources.
  EXPECT_EQ(under(default_theme_plan("Neon ", kKeys, plain, {}, {}), "in_game"), "Desk");

  // The chat pick passes over the live pick, then looks for a camera scene, then a camera.
  const auto chat = scenes({{"Just Chatting", {item("D", "display_capture"), item("C", "v4l2_input")}},
                            {"Cam", {item("Webcam", "v4l2_input")}}});
  // "Just Chatting" has both a capture and a camera and wins the live pick despite its name. That
  // rules it out for the chat screen, which falls to "Cam".
  plan = default_theme_plan("Neon ", kKeys, chat, {}, {});
  EXPECT_EQ(under(plan, "in_game"), "Just Chatting");
  EXPECT_EQ(under(plan, "just_chatting"), "Cam");

  // Only the theme's own scenes (or scenes left out): no picks, every screen still new.
  const auto theirs = scenes({{"Neon Starting", {}}, {"Old Theme", {}}});
  plan = default_theme_plan("Neon ", kKeys, theirs, {}, {"Old Theme"});
  EXPECT_FALSE(under(plan, "in_game"));
  EXPECT_FALSE(under(plan, "just_chatting"));
  EXPECT_EQ(plan.screens.size(), kKeys.size());
}

TEST(SceneRolesTest, NamesTheSceneAPlannedScreenGoesInto) {
  EXPECT_EQ(screen_scene_name("Neon ", "  Starting Soon  ", core::place::New{}), "Neon Starting Soon");
  // With OnTop and Replace the named scene comes back as it is; neither the prefix nor "x" enters
  // into it.
  EXPECT_EQ(screen_scene_name("Neon ", "x", core::place::OnTop{"Main"}), "Main");
  EXPECT_EQ(screen_scene_name("Neon ", "x", core::place::Replace{"Main"}), "Main");
  EXPECT_FALSE(screen_scene_name("Neon ", "x", core::place::Skip{}));
}

}  // namespace
}  // namespace corvalith::obs
