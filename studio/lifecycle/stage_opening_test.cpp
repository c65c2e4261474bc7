// A collection opening as the Stage: the sources list repaired, a first scene when
// the main canvas has none, and the program scene put right only when it names no
// scene of the main canvas.
#include "studio/lifecycle/stage_opening.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;

// The name is inserted without escaping, so it must hold no quotes or backslashes.
std::string scene(std::string_view name) {
  return R"({"id":"scene","versioned_id":"scene","name":")" + std::string(name) +
         R"(","settings":{"id_counter":0,"items":[]}})";
}

TEST(StageOpening, TheProgramSceneIsPutRightOnlyWhenItNamesNoMainScene) {
  struct Case {
    const char* what;
    std::string collection;
    std::string program;
    std::string current;
    std::vector<std::string> scenes;  // names in "sources", in order
  };
  // A bare member without outer braces, so that each case can join it with others inside its own
  // object. It makes B a vertical scene.
  const std::string vertical_b = R"("corvalith":{"vertical":{"scene_order":[{"name":"B"}]}})";
  // The first three cases end with no usable sources, so "Main" is added and put on the program.
  // In the fourth, B is a main scene, so even the stale "Gone" survives. In the last, B exists but
  // is vertical, so the program falls to A, the first main scene.
  const Case cases[] = {
      {"an empty object", "{}", "Main", "Main", {"Main"}},
      {"sources as text", R"({"sources":"none"})", "Main", "Main", {"Main"}},
      {"sources as an object", R"({"sources":{"a":1}})", "Main", "Main", {"Main"}},
      {"a program scene that exists stays, beside a current scene that doesn't",
       R"({"current_program_scene":"B","current_scene":"Gone","sources":[)" + scene("A") + "," + scene("B") + "]}", "B",
       "Gone", {"A", "B"}},
      {"only vertical scenes", "{" + vertical_b + R"(,"current_program_scene":"B","sources":[)" + scene("B") + "]}",
       "Main", "Main", {"B", "Main"}},
      {"a program scene on the vertical canvas",
       "{" + vertical_b + R"(,"current_program_scene":"B","current_scene":"B","sources":[)" + scene("B") + "," +
           scene("A") + "]}",
       "A", "A", {"B", "A"}},
  };
  for (const auto& c : cases) {
    auto opened = open_stage(parse(c.collection), Canvas{}, {}, "Main");
    // Stops the test here on failure, since the next line dereferences the result.
    ASSERT_TRUE(opened) << c.what << ": " << opened.error();
    const auto doc = document_of(**opened);
    // The empty default turns a missing key into a plain mismatch.
    EXPECT_EQ(doc.value("current_program_scene", ""), c.program) << c.what;
    EXPECT_EQ(doc.value("current_scene", ""), c.current) << c.what;
    std::vector<std::string> names;
    for (const auto& s : doc["sources"]) names.push_back(s.value("name", ""));
    // Compares order as well: an added scene must come after those already there, as in B, Main.
    EXPECT_EQ(names, c.scenes) << c.what;
  }
}

// The only scene is vertical, so the main list is empty and the opening tries to add "Main", a
// name already taken.
TEST(StageOpening, AVerticalSceneHoldingTheDefaultNameStopsTheOpening) {
  const auto opened = open_stage(
      parse(R"({"corvalith":{"vertical":{"scene_order":[{"name":"Main"}]}},"sources":[)" + scene("Main") + "]}"),
      Canvas{}, {}, "Main");
  ASSERT_FALSE(opened);
  // Looks just for the quoted name, so the rest of the message can change freely.
  EXPECT_NE(opened.error().find("\"Main\""), std::string::npos) << opened.error();
}

}  // namespace
}  // namespace corvalith::studio
