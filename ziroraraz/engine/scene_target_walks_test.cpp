// Whether a scene holds items meant only for the other side, walked over the
// engine's own scenes.
#include <gtest/gtest.h>

#include <map>

#include "ziroraraz/engine/scene_item.hpp"

namespace corvalith::ziroraraz {
namespace {

using SceneItems = std::map<std::string, std::vector<SceneItem>, std::less<>>;

// Turns an audience byte into the side the walks take; a byte that is neither stream nor recording
// means both.
ShowOn side(std::uint8_t target) {
  return target == kAudienceStream ? ShowOn::StreamOnly : target == kAudienceRecording ? ShowOn::RecordingOnly : ShowOn::Both;
}
// The returned lookup holds `scenes` by reference, so the map must outlive the walk. An unknown
// name gives null, which the walk has to accept.
auto items_of(const SceneItems& scenes) {
  return [&scenes](std::string_view name) -> const std::vector<SceneItem>* {
    const auto it = scenes.find(name);
    return it == scenes.end() ? nullptr : &it->second;
  };
}
bool scene_has_items_elsewhere(const SceneItems& scenes, std::string_view name, std::uint32_t depth,
                               std::uint8_t target) {
  return walk_has_items_elsewhere(items_of(scenes), name, depth, side(target));
}
bool scene_shows_on(const SceneItems& scenes, std::string_view name, std::uint32_t depth, std::uint8_t target) {
  return walk_shows_on(items_of(scenes), name, depth, side(target));
}

// Leaves `scene` unset, which is what makes the item show a source instead of a nested scene.
SceneItem source_item(std::uint8_t audience, bool visible = true) {
  SceneItem item;
  item.source_id = 1;
  item.audience = audience;
  item.visible = visible;
  return item;
}

// The item itself stays visible and meant for both sides, so only what lies inside the nested
// scene can decide a result.
SceneItem scene_item(const std::string& nested) {
  SceneItem item;
  item.scene = nested;
  return item;
}

TEST(SceneTargetWalks, AnItemForTheOtherSideOnly) {
  struct Case {
    std::uint8_t audience;
    bool visible;
    std::uint8_t target;
    bool elsewhere;
  };
  // An item counts when it is visible and meant for the one side that is not the target. A hidden
  // one does not count, and with both sides as the target nothing is elsewhere.
  for (const auto& c : {Case{kAudienceRecording, true, kAudienceStream, true},
                        Case{kAudienceRecording, false, kAudienceStream, false},
                        Case{kAudienceRecording, true, kAudienceBoth, false},
                        Case{kAudienceRecording, true, kAudienceRecording, false},
                        Case{kAudienceStream, true, kAudienceRecording, true},
                        Case{kAudienceBoth, true, kAudienceStream, false}}) {
    const SceneItems scenes{{"S", {source_item(c.audience, c.visible)}}};
    EXPECT_EQ(scene_has_items_elsewhere(scenes, "S", 0, c.target), c.elsewhere)
        << int(c.audience) << c.visible << int(c.target);
  }
  // An empty scene and a name that is not in the map both hold nothing for the other side.
  EXPECT_FALSE(scene_has_items_elsewhere({{"S", {}}}, "S", 0, kAudienceStream));
  EXPECT_FALSE(scene_has_items_elsewhere({}, "S", 0, kAudienceStream));
}

TEST(SceneTargetWalks, NestedSceneCountsOnlyWhenNothingInItShowsOnTheTarget) {
  SceneItems scenes{{"Outer", {scene_item("Inner")}},
                    {"Inner", {source_item(kAudienceStream), source_item(kAudienceStream)}}};
  // The outer item is for both sides, but all of Inner is for the stream, so on the recording the
  // nested scene as a whole counts as elsewhere.
  EXPECT_TRUE(scene_has_items_elsewhere(scenes, "Outer", 0, kAudienceRecording));
  EXPECT_FALSE(scene_shows_on(scenes, "Outer", 0, kAudienceRecording));
  EXPECT_TRUE(scene_shows_on(scenes, "Outer", 0, kAudienceStream));
  // One item for both sides is enough to make Inner show on the recording, so it no longer counts,
  // although its two stream items are still there.
  scenes["Inner"].push_back(source_item(kAudienceBoth));
  EXPECT_FALSE(scene_has_items_elsewhere(scenes, "Outer", 0, kAudienceRecording));
}

// S0 holds S1 holds ... S8, the last one holding one item of the given side.
SceneItems chain(std::uint8_t audience) {
  SceneItems scenes;
  // Each of S0 to S7 holds just the next scene, so S8 is reached after eight steps from S0.
  for (int i = 0; i < 8; ++i) scenes["S" + std::to_string(i)] = {scene_item("S" + std::to_string(i + 1))};
  scenes["S8"] = {source_item(audience)};
  return scenes;
}

TEST(SceneTargetWalks, NestingPastEightLevelsIsJudgedByTheDeepestScenesOwnItems) {
  // The only source item sits in S8, so a true result proves that the walk gets that far down and
  // looks at the items there.
  EXPECT_TRUE(scene_has_items_elsewhere(chain(kAudienceRecording), "S0", 0, kAudienceStream));
  EXPECT_TRUE(scene_has_items_elsewhere(chain(kAudienceStream), "S0", 0, kAudienceRecording));
  EXPECT_FALSE(scene_has_items_elsewhere(chain(kAudienceRecording), "S0", 0, kAudienceRecording));
  EXPECT_FALSE(scene_has_items_elsewhere(chain(kAudienceRecording), "S0", 0, kAudienceBoth));
  // One level deeper is not followed at all.
  auto deeper = chain(kAudienceBoth);
  deeper["S8"] = {scene_item("S9")};
  // S9 holds an item for the recording only, which would make the result true for the stream if
  // the walk went into it.
  deeper["S9"] = {source_item(kAudienceRecording)};
  EXPECT_FALSE(scene_has_items_elsewhere(deeper, "S0", 0, kAudienceStream));
  // A scene that holds itself ends.
  EXPECT_FALSE(scene_has_items_elsewhere({{"Loop", {scene_item("Loop")}}}, "Loop", 0, kAudienceStream));
}

}  // namespace
}  // namespace corvalith::ziroraraz
