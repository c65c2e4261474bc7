/*
 * Exercises build_plan_input with sources filled in by hand, with no engine or Studio behind them.
 * The tests cover when a vertical canvas is wanted, which WebRTC destination decides simulcast,
 * how a backup swaps with its primary and what becomes of the stream's profile. Several build
 * again after changing one field of the same sources, so a different result comes from that field.
 */
#include "engine/golive/encode_plan_input.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;
using golive::DestinationKind;

// Leaves the canvas at its default; a test that needs a vertical destination sets it afterwards.
DestinationConfig custom(std::string id, std::string url, bool enabled = true) {
  return {.id = std::move(id), .kind = DestinationKind::Custom, .url = std::move(url), .enabled = enabled};
}

TEST(BuildPlanInputTest, NoDestinationsWantNoVerticalUnlessTheStudioSaysSo) {
  PlanSources s;
  auto in = build_plan_input(s);
  EXPECT_TRUE(in.destinations.empty());
  EXPECT_FALSE(in.whip_simulcast);
  EXPECT_FALSE(in.vertical_profile);
  // Odd sides on purpose: 721 by 1281 must come out as 720 by 1280. With no destinations, the
  // Studio's switch alone brings the profile.
  s.vertical_canvas = VerticalCanvasFacts{.on = true, .size = std::pair{721U, 1281U}};
  in = build_plan_input(s);
  ASSERT_TRUE(in.vertical_profile);
  EXPECT_EQ(in.vertical_profile->quality.width, 720U);
  EXPECT_EQ(in.vertical_profile->quality.height, 1280U);
  EXPECT_EQ(in.vertical_profile->quality.canvas, DestinationCanvas::Vertical);
}

TEST(BuildPlanInputTest, OnlyAnEnabledVerticalDestinationWantsTheVerticalCanvasAndNeverWithACut) {
  PlanSources s;
  auto v = custom("v", "rtmp://a/live", false);
  v.canvas = DestinationCanvas::Vertical;
  s.config.destinations = {v};
  EXPECT_FALSE(build_plan_input(s).vertical_profile);
  s.config.destinations[0].enabled = true;
  const auto in = build_plan_input(s);
  ASSERT_TRUE(in.vertical_profile);
  // The Studio gave no size, so the portrait default applies.
  EXPECT_EQ(in.vertical_profile->quality.width, 1080U);
  EXPECT_EQ(in.vertical_profile->quality.height, 1920U);
  // With a cut as source the enabled vertical destination no longer counts, and the Studio hasn't
  // asked for the canvas either.
  s.config.vertical_source = golive::VerticalSource::Cut;
  EXPECT_FALSE(build_plan_input(s).vertical_profile);
  EXPECT_TRUE(build_plan_input(s).vertical_from_cut);
}

TEST(BuildPlanInputTest, TheFirstUsableWebRtcDestinationDecidesSimulcast) {
  PlanSources s;
  s.config.destinations = {custom("w1", "https://a.example/whip"), custom("w2", "https://b.example/whip")};
  // w1 has an entry of its own and comes first, so it would decide with false if it could start.
  // Being absent from can_start is what lets w2 decide.
  s.config.advanced.per["w1"].simulcast = false;
  s.config.advanced.per["w2"].simulcast = true;
  s.can_start = {"w2"};  // w1 lacks its key
  const auto in = build_plan_input(s);
  EXPECT_TRUE(in.whip_simulcast);
  // The transport is read from the address, also for a row that can't start.
  EXPECT_EQ(in.destinations[0].transport, golive::DirectKind::Whip);
}

TEST(BuildPlanInputTest, AStandbyBackupSwapsWithItsDestinationOnceItStandsIn) {
  PlanSources s;
  // The backup's own switch is off, so it can become enabled only by standing in.
  s.config.destinations = {custom("a", "rtmp://a/live"), custom("b", "rtmp://b/live", false)};
  s.config.advanced.per["a"].backup = "b";
  auto in = build_plan_input(s);
  EXPECT_TRUE(in.destinations[0].enabled_now);
  EXPECT_TRUE(in.destinations[1].standby);
  EXPECT_FALSE(in.destinations[1].enabled_now);
  // Holds the id of the primary, not that of the backup.
  s.standing_in = {"a"};
  in = build_plan_input(s);
  EXPECT_FALSE(in.destinations[1].standby);
  EXPECT_TRUE(in.destinations[1].enabled_now);
}

TEST(BuildPlanInputTest, TheProfileBecomesTheMainCanvas) {
  PlanSources s;
  s.profile.keyframe_s = 0;
  s.profile.b_frames = true;
  s.profile.twitch_profile = 1;
  s.config.destinations = {{.id = "t", .kind = DestinationKind::Twitch, .enabled = true}, custom("c", "rtmp://c/x")};
  const auto in = build_plan_input(s);
  // A keyframe interval of 0 comes out of main_canvas_profile as 2 s.
  EXPECT_EQ(in.main_profile.quality.keyframe_s, 2U);
  EXPECT_FALSE(in.main_profile.no_bframes);
  EXPECT_EQ(in.destinations[0].twitch_profile_flag, 1);
  // The custom row gets 0 although the profile carries 1, since the flag is passed on to Twitch
  // rows only.
  EXPECT_EQ(in.destinations[1].twitch_profile_flag, 0);
  EXPECT_EQ(in.destinations[0].platform_label, "Twitch");
}

}  // namespace
}  // namespace corvalith::engine
