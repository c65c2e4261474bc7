// A scene's sound sources for the mixer: which are listed, in what order, whether
// they are shown, and the vertical mix's own levels.
#include "studio/document/scene_audio_list.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "studio/document/kind_catalogue.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::stage_of;

// Every kind carries sound but colours (scenes and groups are walked into first).
class SoundKinds final : public KindCatalogue {
 public:
  std::optional<json::Value> defaults(std::string_view) const override { return std::nullopt; }
  std::optional<json::Value> options(std::string_view) const override { return std::nullopt; }
  bool has_audio(std::string_view kind) const override { return kind != "color_source"; }
  KindLabels labels() const override { return {}; }
  void fill_capture_target(std::string_view, json::Value&, bool) const override {}
};

std::unique_ptr<Stage> sound_stage(std::string_view collection) {
  StageServices services;
  services.kinds = std::make_shared<SoundKinds>();
  return stage_of(collection, {}, std::move(services));
}

struct Entry {
  std::string name;
  bool shown = false;
  double volume_db = 0;
  bool muted = false;
};

std::vector<Entry> entries(const json::Value& list) {
  std::vector<Entry> out;
  for (const auto& e : list) {
    out.push_back({e["name"].get<std::string>(), e["shown"].get<bool>(), e["volume_db"].get<double>(),
                   e["muted"].get<bool>()});
  }
  return out;
}

std::vector<std::string> names(const json::Value& list) {
  std::vector<std::string> out;
  for (const auto& e : entries(list)) out.push_back(e.name);
  return out;
}

// A scene shows itself through Loop; a chain of six scenes; a source shown twice
// (hidden once); one only inside a hidden group; a colour without sound.
constexpr const char* kCollection = R"({
  "DesktopAudioDevice1":{"id":"pulse_output_capture","name":"Desktop","corvalith_everywhere":{"main":true,"vertical":false}},
  "AuxAudioDevice1":{"id":"pulse_input_capture","name":"Mic","corvalith_everywhere":{"main":false,"vertical":true},
                     "corvalith_vertical_volume":0.5},
  "corvalith":{"vertical":{"scene_order":[{"name":"Tall"}]}},
  "sources":[
    {"id":"scene","name":"Main","settings":{"items":[
      {"id":1,"name":"Music","visible":false},{"id":2,"name":"Music"},{"id":3,"name":"Hidden group","visible":false},
      {"id":4,"name":"Loop"},{"id":5,"name":"Red"},{"id":6,"name":"S2"}]}},
    {"id":"group","name":"Hidden group","settings":{"items":[{"id":1,"name":"Game"}]}},
    {"id":"scene","name":"Loop","settings":{"items":[{"id":1,"name":"Main"},{"id":2,"name":"Clip"}]}},
    {"id":"scene","name":"S2","settings":{"items":[{"id":1,"name":"S3"},{"id":2,"name":"In2"}]}},
    {"id":"scene","name":"S3","settings":{"items":[{"id":1,"name":"S4"},{"id":2,"name":"In3"}]}},
    {"id":"scene","name":"S4","settings":{"items":[{"id":1,"name":"S5"},{"id":2,"name":"In4"}]}},
    {"id":"scene","name":"S5","settings":{"items":[{"id":1,"name":"S6"},{"id":2,"name":"In5"}]}},
    {"id":"scene","name":"S6","settings":{"items":[{"id":1,"name":"In6"}]}},
    {"id":"scene","name":"Tall","settings":{"items":[{"id":1,"name":"Music"}]}},
    {"id":"ffmpeg_source","name":"Music","corvalith_vertical_volume":0,"corvalith_vertical_muted":true},
    {"id":"ffmpeg_source","name":"Game"},{"id":"ffmpeg_source","name":"Clip"},
    {"id":"ffmpeg_source","name":"In2"},{"id":"ffmpeg_source","name":"In3"},{"id":"ffmpeg_source","name":"In4"},
    {"id":"ffmpeg_source","name":"In5"},{"id":"ffmpeg_source","name":"In6"},
    {"id":"color_source","name":"Red"}]})";

TEST(SceneAudioList, WalksNestedScenesOnceAndFiveDeepWithTheCanvasDevicesFirst) {
  auto stage = sound_stage(kCollection);
  auto main = scene_audio_list(*stage, "Main", false);
  ASSERT_TRUE(main) << main.error().text;
  // The last item first; S6's source is the sixth scene down; Loop's way back to Main isn't taken.
  EXPECT_EQ(names(*main), (std::vector<std::string>{"Desktop", "In2", "In3", "In4", "In5", "Clip", "Game", "Music"}));
  for (const auto& e : entries(*main)) {
    if (e.name == "Game") {
      EXPECT_FALSE(e.shown) << "only inside a hidden group";
    }
    if (e.name == "Music") {
      EXPECT_TRUE(e.shown) << "one of its two items is visible";
    }
  }
  const auto& first = (*main)[0];
  EXPECT_EQ(first["channel"], 1);
  EXPECT_EQ((*main)[1]["channel"], nullptr);
  EXPECT_EQ(first.size(), 20U);
}

TEST(SceneAudioList, TheVerticalCanvasTakesItsDevicesAndItsOwnMix) {
  auto stage = sound_stage(kCollection);
  auto vertical = scene_audio_list(*stage, "Tall", true);
  ASSERT_TRUE(vertical);
  const auto listed = entries(*vertical);
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0].name, "Mic");
  EXPECT_NEAR(listed[0].volume_db, -6.02, 0.01);
  EXPECT_EQ(listed[1].name, "Music");
  EXPECT_EQ(listed[1].volume_db, -100);
  EXPECT_TRUE(listed[1].muted);
  // Asked for on the main canvas, a scene of the vertical order lists the vertical
  // devices with the main mix's levels.
  auto main = scene_audio_list(*stage, "Tall", false);
  ASSERT_TRUE(main);
  const auto on_main = entries(*main);
  ASSERT_EQ(on_main.size(), 2U);
  EXPECT_EQ(on_main[0].name, "Mic");
  EXPECT_EQ(on_main[0].volume_db, 0);
  EXPECT_FALSE(on_main[1].muted);
}

TEST(SceneAudioList, NamesWhatIsntAScene) {
  auto stage = sound_stage(kCollection);
  EXPECT_EQ(scene_audio_list(*stage, "Nope", false).error().text, "There's no source called \"Nope\".");
  EXPECT_EQ(scene_audio_list(*stage, "Red", false).error().text, "\"Red\" isn't a scene.");
}

}  // namespace
}  // namespace corvalith::studio
