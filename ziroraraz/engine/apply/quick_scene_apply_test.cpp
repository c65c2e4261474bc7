// The quick path after an edit, through the engine's handle: a moved item replaces
// only its scene's list and a changed text is drawn again under its id, while every
// change of shape (no full apply yet, a source added, a camera's settings, the
// program scene) asks for the full apply and leaves the engine as it was.
#include "ziroraraz/engine/apply/quick_scene_apply.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

json::Value doc(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

// `text` and `x` are put into a document of two scenes, a colour, a text, a camera and
// a picture whose file the engine can't read.
std::string collection(std::string_view text, int x, std::string_view program = "A",
                       std::string_view camera = "cam0", bool extra = false) {
  std::string out = R"({"current_program_scene":")" + std::string(program) + R"(","sources":[
    {"id":"color_source_v3","name":"Back","settings":{"color":4278190335,"width":64,"height":36}},
    {"id":"text_ft2_source_v2","name":"Title","settings":{"text":")" + std::string(text) + R"("}},
    {"id":"dshow_input","name":"Cam","settings":{"video_device_id":")" + std::string(camera) + R"("}},
    {"id":"image_source","name":"Logo","settings":{"file":"/nowhere/logo.png"}},)";
  if (extra) out += R"({"id":"color_source_v3","name":"More","settings":{"color":1}},)";
  out += R"(
    {"id":"scene","name":"A","settings":{"items":[{"name":"Back","id":1},{"name":"Title","id":2,"pos":{"x":)" +
         std::to_string(x) + R"(,"y":0}}]}},
    {"id":"scene","name":"B","settings":{"items":[{"name":"Cam","id":1},{"name":"Logo","id":2}]}}]})";
  return out;
}

class QuickApply : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineServices services;
    services.start_watchdog = false;
    services.open_device = [](const SourceSpec&, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
      return std::unexpected(message_error("the camera isn't connected"));
    };
    services.decode_picture_file = [](const SourceSpec&) -> EngineResult<RgbaPicture> {
      return std::unexpected(message_error("the file isn't there"));
    };
    // A text is drawn as wide as it has letters.
    services.render_text = [](const SourceSpec& s) -> EngineResult<RgbaPicture> {
      const auto width = static_cast<std::uint32_t>(std::get<spec::Text>(s).text.size());
      return RgbaPicture{std::make_shared<std::vector<std::uint8_t>>(width * 2 * 4, 255), width, 2};
    };
    engine = testing::start_small_engine(std::move(services));
    ASSERT_TRUE(engine);
  }

  std::uint32_t title_width() {
    for (const auto& s : engine->source_list()) {
      if (s.name == "Title") return s.width;
    }
    return 0;
  }

  std::unique_ptr<MediaEngine> engine;
};

TEST_F(QuickApply, AnEditOfItemsAndTextsIsTakenInPlace) {
  EXPECT_EQ(engine->apply_engine_scene(doc(collection("hi", 0))), SceneApplyResult{NeedsFullApply{}})
      << "no full apply yet";
  const auto first = engine->apply_engine_graph(doc(collection("hi", 0)));
  ASSERT_EQ(first, std::vector<std::string>{"Logo: the file isn't there"});
  const auto title = engine->source_id_by_name("Title");
  ASSERT_TRUE(title);
  const std::vector<SceneItem>* b_items = nullptr;
  const SceneItem* b_first = nullptr;
  {
    std::lock_guard g(engine->shared()->lock);
    b_items = &engine->shared()->state.scenes.at("B");
    b_first = b_items->data();
  }

  // Within a few seconds of the full apply a failed source does not send the edit
  // the long way; its text stays in the list.
  const auto moved = engine->apply_engine_scene(doc(collection("hello", 10)));
  ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(moved));
  EXPECT_EQ(std::get<std::vector<std::string>>(moved), first);
  EXPECT_EQ(engine->source_id_by_name("Title"), title) << "the text keeps its id";
  EXPECT_EQ(title_width(), 5U) << "and is drawn again";
  std::lock_guard g(engine->shared()->lock);
  const auto& st = engine->shared()->state;
  EXPECT_EQ(st.scenes.at("A").at(1).placement.x, 10.0F);
  EXPECT_EQ(st.scenes.at("B").data(), b_first) << "a scene that didn't change is left as it was";
  EXPECT_EQ(std::get<spec::Text>(st.source_ids_by_name.at("Title").second).text, "hello");
}

TEST_F(QuickApply, ChangesOfShapeAskForTheFullApply) {
  ASSERT_EQ(engine->apply_engine_graph(doc(collection("hi", 0))).size(), 1U);
  const std::string cases[] = {
      collection("hi", 0, "B"),                     // the program scene
      collection("hi", 0, "A", "cam1"),             // a camera's settings
      collection("hi", 0, "A", "cam0", true),       // a source added
      R"({"current_program_scene":"A","sources":[{"id":"scene","name":"A"}]})",  // scenes and sources gone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine->apply_engine_scene(doc(c)), SceneApplyResult{NeedsFullApply{}}) << c;
  }
  std::lock_guard g(engine->shared()->lock);
  const auto& st = engine->shared()->state;
  EXPECT_EQ(st.scenes.at("A").at(1).placement.x, 0.0F) << "nothing changed on the way";
  EXPECT_EQ(st.source_ids_by_name.count("More"), 0U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
