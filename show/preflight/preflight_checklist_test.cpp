/*
 * Builds whole checklists through the engine and compares the rows that come out. One test has no
 * producer to reach, the other attaches a Studio host with a small scene collection and made-up
 * statistics. Both set the show first, since the checklist copies it when it starts.
 */
#include "show/preflight/preflight_checklist.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/testing/rig_testing.hpp"

namespace corvalith::show {
namespace {

using core::ChecklistStatus;

// Two scenes, "Live" and "Ending", with "Live" on program; the scene test depends on the capital
// letter.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"image_source","name":"Logo"},
  {"id":"scene","name":"Live","settings":{"items":[{"id":1,"name":"Logo","visible":true}]}},
  {"id":"scene","name":"Ending","settings":{"items":[{"id":1,"name":"Logo","visible":true}]}}],
  "current_program_scene":"Live","current_scene":"Live",
  "transitions":[],"current_transition":"Cut"})j";

std::vector<std::string> ids_of(const core::PreflightView& v) {
  std::vector<std::string> ids;
  for (const auto& c : v.checks) ids.push_back(c.id);
  return ids;
}

// The pointer leads into the view's own list, so the view must outlive it; null means there is no
// such row.
const core::ChecklistRow* row(const core::PreflightView& v, std::string_view id) {
  for (const auto& c : v.checks) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

class PreflightTest : public testing::RigFixture {
 protected:
  void set_show(core::ShowConfig config) { engine_->studio().set_show(std::move(config)); }
  core::PreflightView build() { return run(build_preflight_checklist(*engine_)); }
};

// The show asks for a replay buffer, a scene and a platform, so the missing replay and scene rows
// below come from the missing producer and not from an empty show.
TEST_F(PreflightTest, WithoutStudioOrObsTheProducerFailsAndDiskIsUnknown) {
  point_obs_nowhere();
  core::ShowConfig config;
  config.replay_buffer = true;
  config.live_scene = "Live";
  config.platforms = {core::Platform::Twitch};
  set_show(config);
  auto v = build();
  EXPECT_FALSE(v.ready);
  // Stops here if rows are missing, because the next checks index the first two.
  ASSERT_GE(v.checks.size(), 2U);
  EXPECT_EQ(json::to_text(v.checks[0]),
            R"({"id":"obs","label":"Studio","status":"fail","detail":"Studio isn't started.",)"
            R"("fix":{"label":"Open the Studio","href":"#/studio/golive"}})");
  // Disk comes second because the scene, mic, camera and picture groups are skipped and the replay
  // group adds nothing.
  EXPECT_EQ(json::to_text(v.checks[1]),
            R"({"id":"disk","label":"Disk space","status":"skip","detail":"Studio isn't started: free space unknown.",)"
            R"("fix":null})");
  EXPECT_EQ(row(v, "replay"), nullptr);
  EXPECT_EQ(row(v, "live_scene"), nullptr);
}

TEST_F(PreflightTest, SceneSettingsAreComparedExactly) {
  auto host = attach(kCollection);
  // 20480 MB is 20 GB at 1024 MB each, the number expected in the disk row.
  host->statistics = json::parse_value(R"({"disk_free_mb":20480,"replay":{"active":true}})").value();
  core::ShowConfig config;
  config.starting_scene = "live";  // differs in case only
  config.live_scene = "Live";
  config.replay_buffer = true;
  set_show(config);
  auto v = build();
  const auto* starting = row(v, "starting_scene");
  ASSERT_NE(starting, nullptr);
  EXPECT_EQ(starting->status, ChecklistStatus::Fail);
  EXPECT_EQ(starting->detail, "The Studio has no scene \"live\": renamed or deleted?");
  EXPECT_EQ(starting->fix, (core::ChecklistFix{"Pick the scene again", "#/studio/show"}));
  const auto* live = row(v, "live_scene");
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->status, ChecklistStatus::Ok);
  EXPECT_EQ(live->detail, "\"Live\" is in the Studio.");
  // The show names no ending scene, so there is no row, although the collection has a scene called
  // "Ending".
  EXPECT_EQ(row(v, "ending_scene"), nullptr);
  EXPECT_EQ(row(v, "replay")->detail, "Running.");
  EXPECT_EQ(row(v, "disk")->detail, "20 GB free where recordings go.");
  // The one wrong scene name is enough to block the show, even with the producer, live scene and
  // replay rows fine.
  EXPECT_FALSE(v.ready);
  EXPECT_EQ(ids_of(v)[0], "obs");
  EXPECT_EQ(v.checks[0].detail, "Running.");
}

}  // namespace
}  // namespace corvalith::show
