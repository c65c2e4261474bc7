// Collections read from their text: what OBS Studio 29 wrote comes back member for
// member and number for number, and hostile collections are refused with a
// sentence instead of sending a walk round for ever.
#include "studio/document/collection_check.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "base/json/json.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_view.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::obs_fixture_text;
using testing::parse;
using testing::text_of;

// Reading moves the fixture's one group from "groups" to the end of "sources". The test checks
// that move, undoes it on a parsed copy and compares the whole documents, so a member lost or
// changed anywhere fails.
TEST(CollectionCheck, WhatObsWroteComesBackMemberForMemberAndNumberForNumber) {
  const std::string text = obs_fixture_text();
  ASSERT_FALSE(text.empty());
  auto read = read_collection(text);
  ASSERT_TRUE(read) << read.error().text;
  // Written out again, then the one change undone (groups sit in "sources" here):
  // the same JSON as OBS's, numbers of the same kinds and values.
  auto back = parse(json::value_to_text(*read));
  json::Value obs = parse(text);
  ASSERT_EQ(obs["groups"].size(), 1U);
  EXPECT_EQ(back["groups"], json::Value::array());
  EXPECT_EQ(back["sources"].back()["name"], "Pair");
  // The group is copied out first: once the line below erases the last source, "back" would give
  // another one.
  back["groups"] = json::Value::array({back["sources"].back()});
  back["sources"].erase(back["sources"].size() - 1);
  EXPECT_TRUE(deep_equal(back, obs));
  // Floats stay floats as OBS wrote them.
  const auto written = json::value_to_text(*read);
  for (const char* number : {R"("saturation":0.30000001)", R"("x":100.5)", R"("y":50.25)", R"("rot":12.5)",
                             R"("volume":1.0)", R"("color":4281348144)"}) {
    EXPECT_NE(written.find(number), std::string::npos) << number;
  }
}

// An accepted collection gives the text "read", which matches no expected sentence. The five
// seconds catch a refusal that is correct but slow.
TEST(CollectionCheck, HostileCollectionsAreRefusedWithASentence) {
  const auto refused = [](const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    auto r = read_collection(text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    return r ? std::string("read") : r.error().text;
  };
  EXPECT_EQ(refused(R"({"sources":[
      {"id":"scene","name":"A","settings":{"items":[{"name":"B","id":1}]}},
      {"id":"scene","name":"B","settings":{"items":[{"name":"A","id":1}]}}]})"),
            "The scene collection can't be opened: \"A\" shows \"B\", which shows \"A\" again.");
  // A group that shows itself is the shortest loop, so the one name fills all three places of the
  // sentence.
  EXPECT_EQ(refused(R"({"sources":[{"id":"group","name":"G","settings":{"items":[{"name":"G","id":1}]}}]})"),
            "The scene collection can't be opened: \"G\" shows \"G\", which shows \"G\" again.");

  std::string deep = R"({"sources":[)";
  // G0 shows G1 and so on up to G10000, which shows nothing. No name comes up twice on the way
  // down, so only the depth limit can refuse this chain.
  for (int k = 0; k < 10000; ++k) {
    deep += R"({"id":"group","name":"G)" + std::to_string(k) + R"(","settings":{"items":[{"id":1,"name":"G)" +
            std::to_string(k + 1) + R"("}]}},)";
  }
  deep += R"({"id":"group","name":"G10000"}]})";
  EXPECT_EQ(refused(deep), "The scene collection can't be opened: its scenes and groups are nested more than 64 deep.");

  std::string huge = R"({"sources":[{"id":"text_ft2_source_v2","name":"T","settings":{"text":")";
  // 100,000,000 characters read as 100 MB, so the sentence counts in millions of bytes; in units
  // of 1,048,576 it would say 95.
  huge.append(100'000'000, 'x');
  huge += R"("}}]})";
  EXPECT_EQ(refused(huge), "The scene collection is 100 MB: collections are at most 64 MB.");

  EXPECT_EQ(refused("[1,2]"), "the scene collection isn't a JSON object");
  std::string nested(200, '[');
  // The brackets are never closed, so the text is cut short as well as deep. The first 46
  // characters end four letters into the parser's own reason, enough to tell which of the two it
  // met.
  EXPECT_EQ(refused(R"({"x":)" + nested + "}").substr(0, 46), "the scene collection isn't readable JSON: recu");
}

TEST(CollectionCheck, MembersOfTheWrongTypeReadAsDefaultsWithOneWarningPerSource) {
  constexpr std::string_view kWrong = R"({"current_program_scene":7,"sources":[
      {"id":"color_source_v3","name":"Cam","volume":"loud","mixers":-1,"settings":"none","filters":{}},
      {"id":"scene","name":"Main","settings":{"id_counter":"3","items":[
        {"name":"Cam","id":1,"pos":"here","scale":{"x":"big"},"rot":[],"visible":"yes","crop_left":-4},
        {"name":7,"id":2.0},
        "not an item"]}}]})";
  auto read = read_collection(kWrong);
  ASSERT_TRUE(read) << read.error().text;
  const auto lines = wrong_type_warnings(*read);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0], "the source \"Cam\" has members of the wrong type, which read as their defaults: \"settings\", "
                      "\"filters\", \"mixers\", \"volume\"");
  // Of the two items that are objects, only the first has a usable id, 1. The second has 2.0, a
  // float, so its members are listed under "an item's".
  EXPECT_EQ(lines[1], "the source \"Main\" has members of the wrong type, which read as their defaults: item 1 "
                      "\"visible\", item 1 \"pos\", item 1 \"scale\", item 1 \"rot\", item 1 \"crop_left\", an item's "
                      "\"id\", an item's \"name\"");
  // The collection moves into the stage here, so the warnings had to be taken from it before.
  Stage stage(std::move(*read), Canvas{64, 36, 30});
  auto items = list_scene_items(stage, "Main");
  ASSERT_TRUE(items) << items.error().text;
  ASSERT_EQ(items->size(), 3U);
  // The list runs from the document's last item to its first, so index 2 is "Cam". Its unreadable
  // scale and rotation count as 1 and 0, which leaves the full 64 by 36.
  EXPECT_EQ((*items)[2].frame, (std::vector<float>{64, 0, 0, 36, 0, 0}));  // the canvas-sized colour at (0, 0)
}

}  // namespace
}  // namespace corvalith::studio
