// A source shown by itself on a real engine: a scene comes back as itself, a source
// gets its own scene at its picture size, an unknown name is refused, and after the
// engine made the source anew its solo scene follows the new id.
#include "studio/bridge/solo_scenes.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::studio {
namespace {

constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":40,"height":20}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Blue","id":1}]}}]})";

TEST(SoloScenes, ASceneIsShownAsItselfAndASourceInAScalePreservingSceneOfItsOwn) {
  auto engine = ziroraraz::testing::start_small_engine({}, kCollection);
  ASSERT_TRUE(engine);
  EXPECT_EQ(solo_scene_for(*engine, "Main", 64, 36), (SoloScene{"Main", 64, 36}));
  EXPECT_FALSE(engine->scene_items(solo_scene_name("Main"))) << "a scene gets no solo scene";

  const auto blue = solo_scene_for(*engine, "Blue", 64, 36);
  ASSERT_TRUE(blue) << blue.error();
  EXPECT_EQ(*blue, (SoloScene{"\x01" "Corvalith: Blue on its own", 40, 20}));
  const auto items = engine->scene_items(blue->name);
  ASSERT_TRUE(items && items->size() == 1);
  EXPECT_EQ(items->front().source_id, engine->source_id_by_name("Blue"));
  EXPECT_EQ(items->front().placement.bounds_type, ziroraraz::BoundsType::ScaleInner);
  EXPECT_EQ(items->front().placement.bounds_width, 40.0F);

  EXPECT_EQ(solo_scene_for(*engine, "Nobody", 64, 36).error(),
            "Corvalith's own engine can't show \"Nobody\" on its own yet.");
}

TEST(SoloScenes, TheSoloSceneFollowsTheSourcesNewEngineId) {
  auto engine = ziroraraz::testing::start_small_engine({}, kCollection);
  ASSERT_TRUE(engine);
  const auto blue = solo_scene_for(*engine, "Blue", 64, 36);
  ASSERT_TRUE(blue) << blue.error();
  auto items = *engine->scene_items(blue->name);
  const auto current = items.front().source_id;
  items.front().source_id = current + 1000;  // what a rebuild that made the source anew leaves
  engine->put_scene_items(blue->name, items);

  ASSERT_TRUE(ensure_solo_scene(*engine, "Blue"));
  EXPECT_EQ(engine->scene_items(blue->name)->front().source_id, current);
  EXPECT_EQ(ensure_solo_scene(*engine, "Nobody").error(),
            "Corvalith's own engine can't show \"Nobody\" on its own yet.");
}

TEST(SoloScenes, OnlyASoloScenesNameGivesItsSourceBack) {
  EXPECT_EQ(solo_scene_source(solo_scene_name("Cam")), std::optional<std::string>("Cam"));
  EXPECT_EQ(solo_scene_source(solo_scene_name("")), std::optional<std::string>(""));
  EXPECT_EQ(solo_scene_source("Corvalith: Cam on its own"), std::nullopt) << "a name a user can type";
  EXPECT_EQ(solo_scene_source("Main"), std::nullopt);
}

}  // namespace
}  // namespace corvalith::studio
