/*
 * Checks the two scene walks on small hand-built maps, with no engine or renderer. Single items
 * cover audience and visibility first, then one nested scene shows how the two walks combine, and
 * a chain of nine scenes tests the depth limit. Each walk starts at depth 0, as callers must.
 */
#include "ziroraraz/engine/frame/scene_target_check.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

SceneItem source_item(std::uint8_t audience, bool visible = true) {
  SceneItem item;
  item.source_id = 1;
  item.audience = audience;
  item.visible = visible;
  return item;
}

// Having `scene` set is what makes the walks treat an item as nested; audience and visibility stay
// at their defaults.
SceneItem scene_item(const std::string& nested) {
  SceneItem item;
  item.scene = nested;
  return item;
}

TEST(SceneTargetCheck, AnItemForTheOtherSideOnly) {
  struct Case {
    std::uint8_t audience;
    bool visible;
    std::uint8_t target;
    bool elsewhere;
  };
  // The first two rows differ only in visibility, which alone turns the answer to false. With
  // kAudienceBoth as target each audience counts as shown, so nothing is elsewhere.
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
  // A scene without items and a scene missing from the map both give false.
  EXPECT_FALSE(scene_has_items_elsewhere({{"S", {}}}, "S", 0, kAudienceStream));
  EXPECT_FALSE(scene_has_items_elsewhere({}, "S", 0, kAudienceStream));
}

TEST(SceneTargetCheck, NestedSceneCountsOnlyWhenNothingInItShowsOnTheTarget) {
  SceneItems scenes{{"Outer", {scene_item("Inner")}},
                    {"Inner", {source_item(kAudienceStream), source_item(kAudienceStream)}}};
  EXPECT_TRUE(scene_has_items_elsewhere(scenes, "Outer", 0, kAudienceRecording));
  EXPECT_FALSE(scene_shows_on(scenes, "Outer", 0, kAudienceRecording));
  EXPECT_TRUE(scene_shows_on(scenes, "Outer", 0, kAudienceStream));
  // One item for both sides makes Inner show on the recording, so Outer no longer counts, though
  // the two stream items are still there.
  scenes["Inner"].push_back(source_item(kAudienceBoth));
  EXPECT_FALSE(scene_has_items_elsewhere(scenes, "Outer", 0, kAudienceRecording));
}

// S0 holds S1 holds ... S8, the last one holding one item of the given side.
SceneItems chain(std::uint8_t audience) {
  SceneItems scenes;
  // Makes S0 to S7, each holding the next, so a walk from S0 at depth 0 meets S8 at depth 8, the
  // last level examined.
  for (int i = 0; i < 8; ++i) scenes["S" + std::to_string(i)] = {scene_item("S" + std::to_string(i + 1))};
  scenes["S8"] = {source_item(audience)};
  return scenes;
}

TEST(SceneTargetCheck, NestingPastEightLevelsIsJudgedByTheDeepestScenesOwnItems) {
  EXPECT_TRUE(scene_has_items_elsewhere(chain(kAudienceRecording), "S0", 0, kAudienceStream));
  EXPECT_TRUE(scene_has_items_elsewhere(chain(kAudienceStream), "S0", 0, kAudienceRecording));
  EXPECT_FALSE(scene_has_items_elsewhere(chain(kAudienceRecording), "S0", 0, kAudienceRecording));
  EXPECT_FALSE(scene_has_items_elsewhere(chain(kAudienceRecording), "S0", 0, kAudienceBoth));
  // One level deeper is not followed at all.
  auto deeper = chain(kAudienceBoth);
  // S8 now holds only a nested scene meant for both sides. At depth 8 its own audience decides, so
  // the recording item in S9 is never seen.
  deeper["S8"] = {scene_item("S9")};
  deeper["S9"] = {source_item(kAudienceRecording)};
  EXPECT_FALSE(scene_has_items_elsewhere(deeper, "S0", 0, kAudienceStream));
  // A scene that holds itself ends.
  EXPECT_FALSE(scene_has_items_elsewhere({{"Loop", {scene_item("Loop")}}}, "Loop", 0, kAudienceStream));
}

}  // namespace
}  // namespace corvalith::ziroraraz
