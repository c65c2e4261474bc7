/*
 * Checks the encode plan from the outside: each test builds a copied input, runs the planner once
 * or twice and compares group ids, members, qualities and the notes a person would read. The small
 * builders below supply a 1080p60, 8 Mbps main canvas and destinations that are enabled and can
 * start, so a test states just what differs. Most budget tests set a session limit smaller than
 * the encodes the destinations would like, which forces the planner to drop, share or cap. The
 * last test calls the single-destination step directly, without grouping or a budget.
 */
#include "golive/plan/encode_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::golive {
namespace {

// The canvas and the output get the same size and rate, so no scaling enters a test. Fields not
// named keep their defaults: H.264, keyframes every 2 s and 160 kbps of sound.
CanvasProfile profile(std::uint32_t w, std::uint32_t h, std::uint32_t fps, std::uint32_t kbps,
                      DestinationCanvas canvas = DestinationCanvas::Main) {
  return {.canvas_width = w, .canvas_height = h, .canvas_fps = fps,
          .quality = {.width = w, .height = h, .fps = fps, .kbps = kbps, .canvas = canvas}};
}

// Both start flags are set because a destination that cannot start is left out of the plan; a test
// about leaving one out clears the flag itself.
PlanDestination dest(std::string id, DestinationKind kind, std::string label,
                     std::optional<std::string> brand = std::nullopt) {
  return {.id = std::move(id), .platform_label = std::move(label), .brand = std::move(brand), .enabled_now = true,
          .can_start = true, .kind = kind};
}

// A custom destination without a brand has no platform limits in these tests. `id` is read twice
// in one call, so it is copied: moving it could leave the label without its id.
PlanDestination server(std::string id) { return dest(id, DestinationKind::Custom, "Server " + id); }

// The default 8000 kbps lies above Twitch's 6000, so a Twitch destination splits from the main
// encode unless a test passes a lower profile. The budget stays empty, which sets no limit.
PlanInput input(std::vector<PlanDestination> destinations, CanvasProfile main = profile(1920, 1080, 60, 8000)) {
  return {.destinations = std::move(destinations), .main_profile = main};
}

// Keeps the plan's order, so comparing with a list also checks that the main group comes first and
// the light one last.
std::vector<std::string> group_ids(const EncodePlan& plan) {
  std::vector<std::string> out;
  for (const auto& g : plan.groups) out.push_back(g.id);
  return out;
}

TEST(EncodePlanTest, NoDestinationsPlanNothingButTheCanvasEncode) {
  auto in = input({});
  in.budget = {.max_sessions = 3, .count_canvas_encode = true, .source = BudgetSource::HwDefault};
  const auto plan = plan_encode_groups(in);
  EXPECT_TRUE(plan.groups.empty());
  EXPECT_TRUE(plan.destinations.empty());
  EXPECT_FALSE(plan.vertical_quality);
  // The one session counted is the Studio's own canvas encode, asked for by `count_canvas_encode`;
  // there is no group to account for it.
  EXPECT_EQ(plan.budget.used_sessions, 1U);
}

TEST(EncodePlanTest, DestinationsWithoutLimitsShareTheMainEncode) {
  auto b = server("b");
  b.standby = true;  // left out: it only stands by
  auto d = server("d");
  d.can_start = false;
  const auto plan = plan_encode_groups(input({server("a"), b, server("c"), d, server("e")}));
  ASSERT_EQ(group_ids(plan), std::vector<std::string>{"main"});
  EXPECT_EQ(plan.groups[0].members, (std::vector<std::string>{"a", "c", "e"}));
  // A destination's own label is missing from its list, and the rest follow the order of the
  // input.
  EXPECT_EQ(plan.destinations.at("a").shared_with, (std::vector<std::string>{"Server c", "Server e"}));
  EXPECT_EQ(plan.destinations.at("c").shared_with, (std::vector<std::string>{"Server a", "Server e"}));
  EXPECT_FALSE(plan.destinations.contains("b"));
  EXPECT_FALSE(plan.destinations.contains("d"));
}

TEST(EncodePlanTest, APlatformCapGetsAnEncodeOfItsOwn) {
  const auto plan = plan_encode_groups(input({server("a"), dest("t", DestinationKind::Twitch, "Twitch")}));
  const auto& t = plan.destinations.at("t");
  EXPECT_TRUE(t.group_id.starts_with("g_1920x1080_60_6000_h264_")) << t.group_id;
  // The prefix is checked in full and the digest just by its length of eight digits, so the test
  // does not depend on the hash's value.
  EXPECT_EQ(t.group_id.size(), std::string("g_1920x1080_60_6000_h264_").size() + 8);
  EXPECT_TRUE(t.separate_encode);
  EXPECT_TRUE(t.auto_fitted);
  ASSERT_EQ(group_ids(plan), (std::vector<std::string>{"main", t.group_id}));
  // The group takes its cap from its one member with a limit: the 8000 kbps main quality is
  // lowered to Twitch's 6000.
  EXPECT_EQ(plan.groups[1].kbps_cap, 6000U);
  EXPECT_FALSE(plan.groups[0].kbps_cap) << "a server without limits caps nothing";
}

TEST(EncodePlanTest, GroupKeysHashEveryFieldButConstantBitrate) {
  const EncodeQuality q{.width = 1280, .height = 720, .fps = 30, .kbps = 3000};
  auto cbr = q;
  cbr.flag_b = true;
  auto vertical = q;
  vertical.canvas = DestinationCanvas::Vertical;
  auto no_bframes = q;
  no_bframes.flag_c = true;
  EXPECT_TRUE(group_key_for_quality(q).starts_with("g_1280x720_30_3000_h264_"));
  EXPECT_EQ(group_key_for_quality(cbr), group_key_for_quality(q));
  EXPECT_TRUE(group_key_for_quality(vertical).starts_with("g_v_1280x720_30_3000_h264_"));
  // The prefixes are 26 and 24 characters long, so offsets 25 and 23 both start at the last
  // underscore. What is compared is the digest alone, which shows that the canvas is hashed too
  // and not merely spelled out by "g_v_".
  EXPECT_NE(group_key_for_quality(vertical).substr(25), group_key_for_quality(q).substr(23));
  EXPECT_NE(group_key_for_quality(no_bframes), group_key_for_quality(q));
}

// The WebRTC server needs H.264, 2 s keyframes and no B-frames, while the profile has AV1 and 4 s.
// The change is made to the main quality itself; made to the one row, it would split the plain
// server off into a second encode.
TEST(EncodePlanTest, AWebRtcServerAdjustsTheMainQualityForEveryone) {
  auto main = profile(1920, 1080, 30, 6000);
  main.quality.keyframe_s = 4;
  main.quality.codec = VideoCodec::Av1;
  auto whip = server("w");
  whip.transport = DirectKind::Whip;
  const auto plan = plan_encode_groups(input({whip, server("a")}, main));
  EXPECT_EQ(plan.main_quality.keyframe_s, 2U);
  EXPECT_EQ(plan.main_quality.codec, VideoCodec::H264);
  EXPECT_TRUE(plan.main_quality.flag_c);
  EXPECT_EQ(group_ids(plan), std::vector<std::string>{"main"}) << "both compare with the adjusted quality";
}

TEST(EncodePlanTest, SlowRoutesTakeTheLightEncodeUnlessTheyAskForLess) {
  auto slow = server("slow");
  slow.on_lighter_route = true;
  auto modest = server("modest");
  modest.on_lighter_route = true;
  // 2000 kbps is below the light encode's 3000, so moving this destination there would raise the
  // bitrate it asked for on a slow route.
  modest.quality = CustomQuality{1280, 720, 30, 2000};
  const auto plan = plan_encode_groups(input({server("a"), slow, modest}));
  const auto& s = plan.destinations.at("slow");
  EXPECT_EQ(s.group_id, "light");
  EXPECT_TRUE(s.light);
  EXPECT_EQ(s.quality.height, 720U);
  EXPECT_EQ(s.quality.kbps, 3000U);
  EXPECT_NE(plan.destinations.at("modest").group_id, "light");
  EXPECT_EQ(plan.groups.back().id, "light");
}

TEST(EncodePlanTest, WebRtcSimulcastKeepsALightEncodeReadyWhenTheBudgetAllows) {
  auto whip = server("w");
  whip.transport = DirectKind::Whip;
  auto in = input({whip}, profile(1920, 1080, 30, 6000));
  in.whip_simulcast = true;
  auto plan = plan_encode_groups(in);
  ASSERT_EQ(group_ids(plan), (std::vector<std::string>{"main", "light"}));
  // No destination uses the light encode yet; it is planned with an empty member list so that it
  // is ready for the simulcast.
  EXPECT_TRUE(plan.groups[1].members.empty());
  // The main encode takes the single session, so the spare one is left out instead of pushing the
  // plan over budget.
  in.budget = {.max_sessions = 1, .source = BudgetSource::HwDefault};
  plan = plan_encode_groups(in);
  EXPECT_EQ(group_ids(plan), std::vector<std::string>{"main"});
}

// Main and three renditions make four encodes for two sessions. Dropping 360p leaves three and
// dropping 480p leaves two, which fits, so 720p stays.
TEST(EncodePlanTest, TwitchRenditionsAreDroppedFromTheEndUntilTheyFit) {
  auto in = input({dest("t", DestinationKind::Twitch, "Twitch")}, profile(1920, 1080, 60, 6000));
  in.destinations[0].enhanced = true;
  in.main_encode = MainEncode{.renditions = {{1280, 720, 3000}, {852, 480, 1500}, {640, 360, 800}},
                              .quality = canvas_quality(in.main_profile)};
  in.budget = {.max_sessions = 2, .source = BudgetSource::HwDefault};
  const auto plan = plan_encode_groups(in);
  ASSERT_EQ(group_ids(plan), std::vector<std::string>{"main"});
  EXPECT_TRUE(plan.groups[0].carries_renditions);
  EXPECT_EQ(plan.groups[0].renditions, (std::vector<RenditionStep>{{1280, 720, 3000}}));
  // The note lists the dropped sizes from large to small, although they were removed from the
  // smallest up.
  EXPECT_EQ(plan.destinations.at("t").quality_note,
            "Twitch's smaller versions (480p, 360p) are off so everything fits your PC's encoder.");
  EXPECT_NE(plan.budget.status, BudgetStatus::Over);

  // Renditions set in the Studio's own outputs are the user's: kept, even over budget.
  in.main_encode->from_output_settings = true;
  const auto kept = plan_encode_groups(in);
  EXPECT_EQ(kept.groups[0].renditions.size(), 3U);
  EXPECT_EQ(kept.budget.status, BudgetStatus::Over);
  EXPECT_FALSE(kept.destinations.at("t").quality_note);
}

TEST(EncodePlanTest, OverBudgetDestinationsShareOneEncodeEveryPlatformTakes) {
  // Twitch caps at 6 Mbps, Instagram at 720p30 and 4 Mbps; Facebook only lowers
  // the sound, so the first pass keeps its picture at the main quality.
  auto in = input({dest("t", DestinationKind::Twitch, "Twitch"),
                   dest("i", DestinationKind::Custom, "Instagram", "instagram"),
                   dest("f", DestinationKind::Custom, "Facebook", "facebook")});
  in.budget = {.max_sessions = 2, .source = BudgetSource::HwDefault};
  const auto plan = plan_encode_groups(in);
  EXPECT_NE(plan.budget.status, BudgetStatus::Over);
  // Three encodes were wanted: 1080p60 at 6 Mbps, 720p30 at 4 Mbps and the main one at 8 Mbps.
  // Folding Twitch into Instagram's quality leaves two, which matches the session limit.
  ASSERT_EQ(plan.groups.size(), 2U);
  const auto& t = plan.destinations.at("t");
  const auto& i = plan.destinations.at("i");
  EXPECT_EQ(t.group_id, i.group_id);
  EXPECT_EQ(t.quality, i.quality);
  EXPECT_TRUE(t.shared);
  ASSERT_TRUE(t.cap);
  EXPECT_EQ(t.cap->summary, "Auto-fit: 720p30 · 4 Mbps");
  EXPECT_EQ(t.cap->detail, "Shares 720p30 · 4 Mbps with Instagram to stay within your PC's encoder limit.");
  EXPECT_FALSE(i.shared) << "it already had the shared quality";
  ASSERT_TRUE(i.cap);
  // Instagram keeps the note about its own limit, since sharing changed nothing for it.
  EXPECT_TRUE(i.cap->detail.starts_with("Instagram accepts up to ")) << i.cap->detail;
  EXPECT_EQ(plan.destinations.at("f").quality.kbps, 8000U);
}

TEST(EncodePlanTest, TheFirstSharingPassNeverLowersADestinationStillAtTheMainQuality) {
  // Sharing could fold the 720p30 Instagram encode and the main one only by
  // lowering the plain server; with one session that is left to the shared cap.
  auto in = input({server("a"), dest("i", DestinationKind::Custom, "Instagram", "instagram")});
  in.budget = {.max_sessions = 1, .count_canvas_encode = true, .source = BudgetSource::HwDefault};
  const auto plan = plan_encode_groups(in);
  const auto& a = plan.destinations.at("a");
  // The main quality itself comes down to Instagram's 720p30 at 4 Mbps, so both rows end in
  // "main". The server drops from 1080p60 at 8 Mbps and is marked as capped.
  EXPECT_EQ(a.group_id, "main");
  EXPECT_TRUE(a.capped);
  ASSERT_TRUE(a.cap);
  EXPECT_EQ(a.cap->summary, "Shared cap: 720p30 · 4 Mbps");
  EXPECT_EQ(a.cap->detail, "Your PC can run 1 stream encode at once; lower main quality or turn off a platform.");
  EXPECT_EQ(plan.destinations.at("i").group_id, "main");
  EXPECT_FALSE(plan.destinations.at("i").capped) << "it already had that quality";
}

TEST(EncodePlanTest, ACutVerticalPictureIsNeverFolded) {
  auto v = dest("v", DestinationKind::Youtube, "YouTube Shorts");
  v.vertical = true;
  auto in = input({v, dest("t", DestinationKind::Twitch, "Twitch")});
  in.vertical_profile = profile(1080, 1920, 60, 8000, DestinationCanvas::Vertical);
  in.vertical_from_cut = true;
  // Two canvases need two encodes and there is one session, yet the vertical destination keeps its
  // group and is not capped.
  in.budget = {.max_sessions = 1, .source = BudgetSource::HwDefault};
  const auto plan = plan_encode_groups(in);
  EXPECT_EQ(plan.destinations.at("v").group_id, "vertical");
  EXPECT_FALSE(plan.destinations.at("v").capped);
  ASSERT_TRUE(plan.vertical_quality);
}

TEST(EncodePlanTest, TheSameQualityOnTheTwoCanvasesIsTwoEncodes) {
  auto v = server("v");
  v.vertical = true;
  v.quality = CustomQuality{720, 1280, 30, 3000};
  auto m = server("m");
  m.quality = CustomQuality{720, 1280, 30, 3000};
  // The main canvas is upright here as well, so both destinations ask for the same numbers and
  // differ in their canvas alone.
  auto in = input({m, v}, profile(1080, 1920, 30, 6000));
  in.vertical_profile = profile(1080, 1920, 30, 6000, DestinationCanvas::Vertical);
  const auto plan = plan_encode_groups(in);
  EXPECT_TRUE(plan.destinations.at("m").group_id.starts_with("g_720x1280_"));
  EXPECT_TRUE(plan.destinations.at("v").group_id.starts_with("g_v_720x1280_"));
}

TEST(EncodePlanTest, BitrateTexts) {
  EXPECT_EQ(bitrate_text(6000), "6 Mbps");
  EXPECT_EQ(bitrate_text(4500), "4.5 Mbps");
  // 12600 kbps would be 12.6 Mbps; the larger value is rounded to a whole number, while 4500 keeps
  // its half.
  EXPECT_EQ(bitrate_text(12600), "13 Mbps");
}

TEST(PlanSingleDestinationTest, KeepsTheLimitsNoteAndSharesNothing) {
  const auto got = plan_single_destination(profile(2560, 1440, 60, 8000), std::nullopt, false,
                                           dest("t", DestinationKind::Twitch, "Twitch"), false, std::nullopt);
  EXPECT_TRUE(got.shared_with.empty());
  // Twitch's size is a recommendation, so 1440p stays and gets a note, while the bitrate is
  // lowered from 8000 to 6000, as the group id shows.
  EXPECT_EQ(got.quality_note, "Above Twitch's recommended 1080p");
  EXPECT_TRUE(got.group_id.starts_with("g_2560x1440_60_6000_")) << got.group_id;
}

}  // namespace
}  // namespace corvalith::golive
