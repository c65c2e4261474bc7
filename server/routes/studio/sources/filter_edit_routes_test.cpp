// A source's and an item's edits through the real server over the Studio's own
// edits: what each changes in the collection, and the refusals the user meets.
#include "server/routes/studio/sources/filter_edit_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

// Main shows Cam as item 1 and Pic as item 2. Cam starts with two filters, Warm and then Cool, and
// Pic with none, so each later move or paste can be told from the names alone.
constexpr const char* kCollection = R"({"current_program_scene":"Main","current_scene":"Main",
  "scene_order":[{"name":"Main"}],"sources":[
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":2,"items":[
    {"id":1,"name":"Cam","visible":true},{"id":2,"name":"Pic","visible":true}]}},
  {"id":"color_source","versioned_id":"color_source_v3","name":"Cam","settings":{"color":255,"width":640},
   "filters":[{"id":"color_filter_v2","versioned_id":"color_filter_v2","name":"Warm","enabled":true,
               "settings":{"gamma":0.5}},
              {"id":"color_filter_v2","versioned_id":"color_filter_v2","name":"Cool","enabled":true,"settings":{}}]},
  {"id":"color_source","versioned_id":"color_source_v3","name":"Pic","settings":{}}]})";

// Puts a known collection behind the real routes and reads it back through the Studio's document,
// so a check sees what an edit left there and not merely what the reply said.
class FilterEditRoutesTest : public testing::StateStudioRoutesTest {
 protected:
  // The base sets up first, as studio_ is used right after; then the stage is replaced by one
  // built from kCollection. GoogleTest makes a new fixture for each test, so every test starts
  // from this setup again.
  void SetUp() override {
    StateStudioRoutesTest::SetUp();
    studio_->with_state([](studio::StudioState& s) {
      s.stage = studio::testing::stage_of(kCollection, {},
                                          studio::StageServices{testing::deviceless_catalogue(), nullptr, {}});
    });
  }
  // Null when no source has that name. The result is a copy, so it has to be asked for again after
  // an edit.
  json::Value source(const std::string& name) {
    for (const auto& s : studio_->document_member("sources")) {
      if (s["name"] == name) return s;
    }
    return nullptr;
  }
  // Anything but an array, such as the null of a missing member, counts as no filters.
  std::vector<std::string> filter_names(const json::Value& list) {
    std::vector<std::string> names;
    if (list.is_array()) {
      for (const auto& f : list) names.push_back(f["name"].get<std::string>());
    }
    return names;
  }
  // Looks in Main alone and compares the item's id, not its place in the list; null when the id
  // isn't there.
  json::Value item(std::int64_t id) {
    for (const auto& s : studio_->document_member("sources")) {
      if (s["name"] != "Main") continue;
      for (const auto& i : s["settings"]["items"]) {
        if (i["id"] == id) return i;
      }
    }
    return nullptr;
  }
  // The whole refusal on one line, so a single comparison covers status, code and message.
  std::string said(const Answer& a) { return std::to_string(a.status) + " " + code(a) + ": " + message(a); }
};

const std::string kCam = "/studio/engine/sources/Cam";
const std::string kItem = "/studio/engine/scenes/Main/items/2";

// The steps build on one another: each starts from the collection the step before it left, so
// their order matters for the names and indexes checked.
TEST_F(FilterEditRoutesTest, EachEditChangesItsPartOfTheCollection) {
  ASSERT_EQ(call("PUT", kCam + "/settings", R"({"settings":{"color":16711680}})").status, 204);
  EXPECT_EQ(source("Cam")["settings"]["color"], 16711680);
  EXPECT_EQ(source("Cam")["settings"]["width"], 640);  // members not named keep their values
  // An empty object is a valid edit that changes nothing.
  ASSERT_EQ(call("PUT", kCam + "/settings", R"({"settings":{}})").status, 204);
  EXPECT_EQ(source("Cam")["settings"]["color"], 16711680);

  // Warm, Cool becomes Cool, Warm, which is why Warm is read at index 1 from here on.
  ASSERT_EQ(call("POST", kCam + "/filters/Cool/edit", R"({"do":"top"})").status, 204);
  EXPECT_EQ(filter_names(source("Cam")["filters"]), (std::vector<std::string>{"Cool", "Warm"}));
  ASSERT_EQ(call("POST", kCam + "/filters/Warm/edit", R"({"do":"disable"})").status, 204);
  EXPECT_EQ(source("Cam")["filters"][1]["enabled"], false);
  ASSERT_EQ(call("PUT", kCam + "/filters/Warm/settings", R"({"settings":{"contrast":0.2}})").status, 204);
  EXPECT_EQ(source("Cam")["filters"][1]["settings"]["gamma"], 0.5);
  EXPECT_EQ(source("Cam")["filters"][1]["settings"]["contrast"], 0.2);

  // Pic's item: its own list, a filter added to it, Cam's filters pasted onto it.
  const auto own = call("PUT", kItem + "/filters/scope", R"({"own":true})");
  ASSERT_EQ(own.status, 200) << own.text;
  EXPECT_EQ(own.body["own_filters"], true);
  // Asking for what the item already has isn't an error and gives the same answer.
  EXPECT_EQ(call("PUT", kItem + "/filters/scope", R"({"own":true})").body, own.body);
  const auto added = call("POST", kItem + "/filters", R"({"kind":"color_filter_v2","name":"Tint"})");
  ASSERT_EQ(added.status, 200) << added.text;
  EXPECT_EQ(added.text, "null");
  ASSERT_EQ(call("POST", kItem + "/paste-filters", R"({"from":"Cam"})").status, 204);
  // Pasted filters go after the one already there, in Cam's present order, where Cool comes first
  // since it was moved to the top.
  EXPECT_EQ(filter_names(item(2)["corvalith_filters"]), (std::vector<std::string>{"Tint", "Cool", "Warm"}));
  // Tint moves from index 0 to 2, which gives Cool, Warm, Tint; the paste onto Pic further down
  // keeps that order.
  ASSERT_EQ(call("POST", kItem + "/filters/Tint/edit", R"({"do":"bottom"})").status, 204);
  ASSERT_EQ(call("PUT", kItem + "/filters/Tint/settings", R"({"settings":{"gamma":1}})").status, 204);
  EXPECT_EQ(item(2)["corvalith_filters"][2]["settings"]["gamma"], 1);
  EXPECT_TRUE(source("Pic")["filters"].is_null() || source("Pic")["filters"].empty());  // the source is left alone

  // From an item onto a source, with an empty "from": the names the source's items use are taken.
  ASSERT_EQ(call("POST", "/studio/engine/sources/Pic/paste-filters", R"({"from":"","from_item":["Main",2]})").status,
            204);
  EXPECT_EQ(filter_names(source("Pic")["filters"]), (std::vector<std::string>{"Cool 2", "Warm 2", "Tint 2"}));

  EXPECT_EQ(call("PUT", kCam + "/deinterlace", R"({"mode":"off"})").status, 204);
  // Mode off is accepted even for a source that doesn't exist, while the settings route answers
  // 404 for the same name.
  EXPECT_EQ(call("PUT", "/studio/engine/sources/Nowhere/deinterlace", R"({"mode":"off"})").status, 204);
  EXPECT_EQ(said(call("PUT", kCam + "/deinterlace", R"({"mode":"yadif","top_field_first":false})")),
            "422 studio_failed: Corvalith's own engine doesn't deinterlace yet.");
}

TEST_F(FilterEditRoutesTest, RefusalsNameWhatIsWrong) {
  const std::string name_rule = "400 invalid: name: 1 to 100 letters on one line.";
  const std::string object_rule = "400 invalid: settings: an object of OBS setting keys and values.";
  struct Case {
    std::string method, path, body, said;
  };
  // Item 2 has no filter called Warm, yet null settings for it answer 400 and not 404, so the
  // settings rule comes before the lookup. Cam%20 is Cam with a space at its end, which the name
  // rule refuses. A case with an empty `said` has just its status checked.
  const Case cases[] = {
      {"PUT", kCam + "/settings", R"({"settings":null})", object_rule},
      {"PUT", kCam + "/settings", R"({"settings":[1]})", object_rule},
      {"PUT", "/studio/engine/sources/Cam%20/settings", R"({"settings":{}})", name_rule},
      {"PUT", kCam + "/deinterlace", R"({"mode":"Yadif"})", ""},
      {"POST", kCam + "/paste-filters", "{}", name_rule},
      {"POST", kCam + "/paste-filters", R"({"from":"Cam"})", "400 invalid: from: another source than the one pasted onto."},
      {"POST", kCam + "/filters/Warm/edit", R"({"do":"Enable"})", ""},
      {"PUT", kItem + "/filters/Warm/settings", R"({"settings":null})", object_rule},
      {"POST", kItem + "/filters", R"({"kind":"color filter","name":"X"})",
       "400 invalid: kind: an OBS source or filter id, like color_source."},
      {"POST", kItem + "/filters", R"({"kind":"color_filter_v2","name":"X","settings":5})", object_rule},
      {"PUT", "/studio/engine/sources/Nowhere/settings", R"({"settings":{}})",
       "404 studio_no_source: There's no source called \"Nowhere\"."},
      {"PUT", kCam + "/filters/Gone/settings", R"({"settings":{}})",
       "404 studio_no_filter: \"Cam\" has no filter called \"Gone\"."},
      {"POST", "/studio/engine/scenes/Main/items/9/filters/Warm/edit", R"({"do":"up"})",
       "404 studio_no_source: \"Main\" has no item 9."},
  };
  for (const auto& c : cases) {
    const auto a = call(c.method, c.path, c.body);
    if (c.said.empty()) {
      EXPECT_EQ(a.status, 400) << c.path << " " << c.body << " " << a.text;
    } else {
      EXPECT_EQ(said(a), c.said) << c.method << " " << c.path << " " << c.body.substr(0, 80);
    }
  }
  // A name the item's list holds already.
  ASSERT_EQ(call("PUT", kItem + "/filters/scope", R"({"own":true})").status, 200);
  ASSERT_EQ(call("POST", kItem + "/filters", R"({"kind":"color_filter_v2","name":"Tint"})").status, 200);
  // The first Tint was added just above, so the second meets its own name in the item's list; here
  // the code alone is compared.
  EXPECT_EQ(code(call("POST", kItem + "/filters", R"({"kind":"color_filter_v2","name":"Tint"})")), "studio_name_taken");
}

}  // namespace
}  // namespace corvalith::server
