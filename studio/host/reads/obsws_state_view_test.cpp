/*
 * Samples the view from a small collection held in memory, first with no Studio open, then with a
 * program scene alone, then with Studio Mode showing a second scene. A stand-alone kind catalogue
 * decides which sources count as audio inputs, so the expected list doesn't depend on the engine's
 * own kinds.
 */
#include "studio/host/reads/obsws_state_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

// Only the microphone's kind carries sound.
class MicOnly final : public KindCatalogue {
 public:
  std::optional<json::Value> defaults(std::string_view) const override { return std::nullopt; }
  std::optional<json::Value> options(std::string_view) const override { return std::nullopt; }
  // The one answer that matters to the view: it decides which of the collection's sources reach
  // "inputs".
  bool has_audio(std::string_view kind) const override { return kind == "pulse_input_capture"; }
  KindLabels labels() const override { return {}; }
  void fill_capture_target(std::string_view, json::Value&, bool) const override {}
};

// The group's inner item is locked and the group itself is hidden, so the flags of parent and
// child can be told apart in the result.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"color_source_v3","name":"Fill"},
  {"id":"pulse_input_capture","name":"Mic","muted":true,"volume":0.5},
  {"id":"group","name":"Box","settings":{"items":[{"id":1,"name":"Fill","locked":true}]}},
  {"id":"scene","name":"Main","settings":{"items":[{"id":1,"name":"Fill"},{"id":2,"name":"Box","visible":false}]}},
  {"id":"scene","name":"Other","settings":{"items":[{"id":1,"name":"Mic"}]}}],
  "current_program_scene":"Main","current_scene":"Main"})j";

TEST(ObswsStateView, TheScenesItemsAndInputsOfTheOpenStudio) {
  StudioState closed;
  EXPECT_EQ(obsws_state_view(closed).error(), "Start the Studio first.");

  StudioState state;
  state.stage = std::make_unique<Stage>(parse(kCollection), Canvas{},
                                        StageServices{std::make_shared<MicOnly>(), nullptr, {}});
  auto view = obsws_state_view(state);
  ASSERT_TRUE(view) << view.error();
  EXPECT_EQ((*view)["program"], "Main");
  EXPECT_EQ((*view)["preview"], nullptr);
  EXPECT_EQ((*view)["scenes"], parse(R"j(["Main","Other"])j"));
  EXPECT_EQ((*view)["record"], nullptr);
  EXPECT_EQ((*view)["stream"], false);
  // The scenes are passed over as scenes, and the fill and the group because their kinds carry no
  // sound, which leaves the microphone.
  ASSERT_EQ((*view)["inputs"].size(), 1U);
  EXPECT_EQ((*view)["inputs"][0]["name"], "Mic");
  EXPECT_EQ((*view)["inputs"][0]["muted"], true);
  // A volume factor of 0.5 is 20 × log10(0.5), about -6.02 dB.
  EXPECT_NEAR((*view)["inputs"][0]["volume_db"].get<double>(), -6.02, 0.01);
  // The program scene's items, a group with its children; no preview scene.
  ASSERT_EQ((*view)["scene_items"].size(), 1U);
  const auto& items = (*view)["scene_items"][0];
  EXPECT_EQ(items["scene"], "Main");
  ASSERT_EQ(items["items"].size(), 2U);
  // The group is looked up by its id, so the test doesn't depend on the order in which items are
  // listed.
  for (const auto& item : items["items"]) {
    if (item["id"] != 2) continue;
    EXPECT_EQ(item["visible"], false);
    // The child has no "visible" key in the collection, so true here is the default.
    EXPECT_EQ(item["children"], parse(R"j([{"id":1,"visible":true,"locked":true}])j"));
  }

  // With Studio Mode showing another scene, its items come too.
  set_studio_mode(*state.stage, true);
  ASSERT_TRUE(set_preview_scene(*state.stage, "Other"));
  view = obsws_state_view(state);
  ASSERT_TRUE(view);
  EXPECT_EQ((*view)["preview"], "Other");
  ASSERT_EQ((*view)["scene_items"].size(), 2U);
  // The program's items are added before the preview's, which puts "Other" at index 1.
  EXPECT_EQ((*view)["scene_items"][1]["scene"], "Other");
}

}  // namespace
}  // namespace corvalith::studio
