/*
 * Checks the encode groups at three depths. The bitrate and fit rules are tested as plain
 * functions, and the bookkeeping runs on entries whose output has no engine behind it. The
 * refusals are driven through open_encode_group up to the point where an encoder would start. The
 * last test runs a real engine on a small collection and watches the output's status and the hub's
 * stream state.
 */
#include "studio/host/outputs/encode_group_tasks.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "golive/hub/media_hub.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

golive::EncodeGroup group(std::string name, std::uint32_t kbps) {
  return {.name = std::move(name), .quality = {.width = 1280, .height = 720, .fps = 30, .kbps = kbps}};
}

// A group whose output the engine no longer holds: it answers, but encodes nothing.
RunningGroup stopped(golive::EncodeGroup spec) {
  return RunningGroup{.output = StudioOutput(nullptr, 7), .spec = std::move(spec)};
}

TEST(EncodeGroupTasks, AutoQualityStepsTheBaseDownToTenPercentAndThreeHundredKbps) {
  struct Case {
    std::uint32_t base;
    std::uint8_t pct;
    std::uint32_t want;
  };
  // The cases sit on the edges of the rule. 5 % of 6000 would be 300, but the ten percent floor
  // makes it 600; 10 % of 2000 is 200, which the 300 kbit/s floor lifts. 255 is the largest
  // percentage the type can hold.
  constexpr Case kCases[] = {{6000, 50, 3000}, {6000, 5, 600},    {6000, 0, 600},    {6000, 100, 6000},
                             {6000, 150, 6000}, {6000, 255, 6000}, {2000, 10, 300},   {2000, 99, 1980}};
  for (const auto& c : kCases) EXPECT_EQ(group_bitrate(c.base, c.pct), c.want) << c.base << " at " << int{c.pct};
}

TEST(EncodeGroupTasks, OnlyMainRecordsThatItRunsBelowTheStudiosBitrate) {
  auto fitted = group("main", 6000);
  // The fit has to win over the planned 6000, which by itself would not count as below the
  // Studio's rate.
  fitted.fit_kbps = 4500;
  EXPECT_EQ(group_fit(fitted, 6000), (GroupFit{true, 4500}));
  EXPECT_EQ(group_fit(group("main", 5000), 6000), (GroupFit{true, 5000}));
  // An equal rate isn't below the Studio's, so fitted stays false although the rate is still
  // reported.
  EXPECT_EQ(group_fit(group("main", 6000), 6000), (GroupFit{false, 6000}));
  EXPECT_FALSE(group_fit(group("g_1280x720", 3000), 6000).fitted);
}

TEST(EncodeGroupTasks, ABitrateChangeIsRecordedOnTheGroupItNames) {
  StudioState state;
  state.encode_groups.emplace("main", stopped(group("main", 6000)));
  EXPECT_FALSE(set_group_bitrate(state, "other", 50));

  // The engine no longer holds the output: its refusal is logged, the step kept.
  ASSERT_TRUE(set_group_bitrate(state, "main", 50));
  // The reference stays good across the next call, since set_group_bitrate changes the entry in
  // place.
  const auto& g = state.encode_groups.at("main");
  EXPECT_TRUE(g.reduced);
  EXPECT_EQ(g.quality_pct, 50);
  EXPECT_EQ(g.profile.encoder.video_kbps, 3000U);
  ASSERT_TRUE(set_group_bitrate(state, "main", 150));
  EXPECT_FALSE(g.reduced);
  // The percentage is kept as given, while the bitrate stops at the planned 6000.
  EXPECT_EQ(g.quality_pct, 150);
  EXPECT_EQ(g.profile.encoder.video_kbps, 6000U);

  EXPECT_FALSE(encode_group_info(state, "other"));
  EXPECT_EQ(encode_group_info(state, "main"), group("main", 6000).quality);
}

TEST(EncodeGroupTasks, OpensRefusedOrPassedOverBeforeAnyEncoderStarts) {
  auto hub = golive::new_media_hub();
  StudioState closed;
  auto refused = open_encode_group(closed, group("main", 6000), hub);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Start the Studio first.");
  // The hub is passed by value, so a count of 1 shows that the refused call kept no share of it.
  EXPECT_EQ(hub.use_count(), 1) << "the hub's share goes back";

  StudioState state;
  // A stage without a started engine is enough here, because each open below returns before it
  // would ask for one.
  state.stage = std::make_unique<Stage>(new_collection_document());
  // The vertical canvas is off: the old group of that name stops, nothing starts.
  auto vertical = group("vertical", 4000);
  vertical.quality.canvas = golive::DestinationCanvas::Vertical;
  state.encode_groups.emplace("vertical", stopped(vertical));
  auto off = open_encode_group(state, vertical, hub);
  ASSERT_TRUE(off);
  EXPECT_FALSE(*off);
  EXPECT_FALSE(state.encode_groups.contains("vertical"));
  // The entry was erased by the open above, so there is no group left to retune.
  EXPECT_FALSE(set_group_bitrate(state, "vertical", 50));

  auto no_hub = open_encode_group(state, group("main", 6000), nullptr);
  ASSERT_FALSE(no_hub);
  EXPECT_EQ(no_hub.error(), "An encode group needs a hub to go into.");

  // A stream delay can't be honoured by a group's encode either.
  state.settings = studio_settings_default();
  state.settings->delay_s = 20;
  auto delayed = open_encode_group(state, group("main", 6000), hub);
  ASSERT_FALSE(delayed);
  EXPECT_EQ(delayed.error(), "Corvalith's own engine doesn't do a stream delay yet.");
  // Neither refused open of "main" may leave an entry behind, or a later bitrate change would find
  // a group that never started.
  EXPECT_TRUE(state.encode_groups.empty());
  EXPECT_EQ(hub.use_count(), 1);
}

// A vertical canvas of two scenes beside a small main one.
constexpr std::string_view kVerticalCollection = R"({"current_program_scene":"Main","current_scene":"Main",
  "corvalith":{"vertical":{"on":true,"current_scene":"V1","scene_order":[{"name":"V1"},{"name":"V2"}]}},
  "sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"V1","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"V2","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}}]})";

TEST(EncodeGroupTasks, AVerticalGroupEncodesTheVerticalCanvasAndFollowsItsScene) {
  StudioState state;
  // The main canvas is 64 by 36 and the group is planned at 540 by 960, so the status size below
  // tells which picture is being encoded.
  state.stage = testing::stage_of(kVerticalCollection, Canvas{64, 36, 30});
  ASSERT_TRUE(running_engine(*state.stage));
  auto vertical = group("vertical", 800);
  vertical.quality.width = 540;
  vertical.quality.height = 960;
  vertical.quality.canvas = golive::DestinationCanvas::Vertical;
  auto hub = golive::new_media_hub();
  auto opened = open_encode_group(state, vertical, hub);
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_TRUE(*opened);
  // The status is read afresh on each call, because the engine changes the scene while the test
  // runs.
  auto status = [&] { return state.encode_groups.at("vertical").output.engine_status(); };
  ASSERT_TRUE(status());
  EXPECT_EQ(std::pair(status()->width, status()->height), std::pair(540U, 960U));
  EXPECT_EQ(status()->scene, "V1");
  EXPECT_TRUE(hub->stream_state().get().active);

  // A new current scene of the vertical canvas is what the running encode shows
  // next (the engine takes it up between frames).
  const auto shows = [&](std::string_view scene) {
    // Up to 100 looks with 20 ms between them give the engine about two seconds before the test
    // fails.
    for (int i = 0; i < 100; ++i) {
      if (auto s = status(); s && s->scene == scene) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  ASSERT_TRUE(set_vertical_scene(*state.stage, "V2"));
  EXPECT_TRUE(shows("V2"));
  // The main picture's own scene changes don't reach it.
  ASSERT_TRUE(switch_program_scene(*state.stage, "Main"));
  // No change is expected, so there is nothing to poll for; the pause gives a wrong scene time to
  // show up before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(status()->scene, "V2");
  // The entry owns the output, so clearing the map ends the encode, and the hub has to report its
  // stream as inactive.
  state.encode_groups.clear();
  EXPECT_FALSE(hub->stream_state().get().active);
}

}  // namespace
}  // namespace corvalith::studio
