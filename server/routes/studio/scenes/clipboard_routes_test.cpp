// The Studio clipboard through the real server over the Studio's own edits: what
// a copy keeps, what a paste makes, and that a refused copy or paste leaves the
// clipboard as it was.
#include "server/routes/studio/scenes/clipboard_routes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

// The tests lean on these details: "Main" shows "Cam" as item 1 and "Pic" as item 2, "Cam" has one
// enabled and one disabled filter, "Pic" has none, and "Other" is empty, so what is pasted there
// can be counted.
constexpr const char* kCollection = R"({"current_program_scene":"Main","current_scene":"Main",
  "scene_order":[{"name":"Main"},{"name":"Other"}],"sources":[
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":2,"items":[
    {"id":1,"name":"Cam","visible":true},{"id":2,"name":"Pic","visible":true}]}},
  {"id":"scene","versioned_id":"scene","name":"Other","settings":{"id_counter":0,"items":[]}},
  {"id":"color_source","versioned_id":"color_source_v3","name":"Cam","settings":{"color":255},
   "filters":[{"id":"color_filter_v2","versioned_id":"color_filter_v2","name":"Warm","enabled":true,"settings":{}},
              {"id":"noise_suppress_filter_v2","versioned_id":"noise_suppress_filter_v2","name":"Quiet",
               "enabled":false,"settings":{}}]},
  {"id":"color_source","versioned_id":"color_source_v3","name":"Pic","settings":{}}]})";

class ClipboardRoutesTest : public testing::StateStudioRoutesTest {
 protected:
  // Called by each test that needs scenes, not from a set-up step: the test of bad bodies relies
  // on the Studio being closed.
  void open_studio() {
    studio_->with_state([](studio::StudioState& s) {
      // The catalogue without devices lets the stage be built from the collection on a machine
      // with no capture hardware.
      s.stage = studio::testing::stage_of(kCollection, {},
                                          studio::StageServices{testing::deviceless_catalogue(), nullptr, {}});
    });
  }
  // Joins status, code and message, so one comparison covers the three: "404 clipboard_empty:
  // Nothing is copied yet."
  std::string said(const Answer& a) { return std::to_string(a.status) + " " + code(a) + ": " + message(a); }
  // The name goes into the path as given, so a caller must encode it: "Cam 2" is passed as
  // "Cam%202". The names come back in the order the route lists them.
  std::vector<std::string> filter_names(const std::string& source) {
    std::vector<std::string> names;
    for (const auto& f : call("GET", "/studio/engine/sources/" + source + "/filters").body) {
      names.push_back(f["name"].get<std::string>());
    }
    return names;
  }
};

const std::string kClip = "/studio/engine/clipboard";

TEST_F(ClipboardRoutesTest, ACopyIsKeptUntilTheNextOneAndPastesAsOftenAsAsked) {
  open_studio();
  // Showing and pasting are both tried on the empty slot, since each route makes that check
  // itself.
  EXPECT_EQ(said(call("GET", kClip)), "404 clipboard_empty: Nothing is copied yet.");
  EXPECT_EQ(said(call("POST", kClip + "/paste/source", R"({"scene":"Other"})")),
            "404 clipboard_empty: Nothing is copied yet.");

  const auto copied = call("POST", kClip + "/source", R"({"scene":"Main","id":1})");
  ASSERT_EQ(copied.status, 200) << copied.text;
  // The whole text is compared, so a field added to or dropped from the view fails here. "from" is
  // the scene and "name" the source of item 1.
  EXPECT_EQ(copied.text, R"({"count":1,"from":"Main","kind":"source","name":"Cam"})");
  EXPECT_EQ(call("GET", kClip).text, copied.text);

  // "Cam" is already taken in the collection, so the first paste becomes "Cam 2" and the second
  // "Cam 3". That the second works at all shows a paste doesn't use up the copy.
  for (const char* name : {"Cam 2", "Cam 3"}) {
    const auto pasted = call("POST", kClip + "/paste/source", R"({"scene":"Other"})");
    ASSERT_EQ(pasted.status, 200) << pasted.text;
    EXPECT_EQ(pasted.body["item"]["name"], name);
    EXPECT_TRUE(pasted.body["notes"].is_array());
  }
  EXPECT_EQ(call("GET", "/studio/engine/scenes/Other/items").body.size(), 2U);
  // The pasted source brought its filters with it, the disabled one included and in the same
  // order.
  EXPECT_EQ(filter_names("Cam%202"), (std::vector<std::string>{"Warm", "Quiet"}));

  // Refusals keep the copy: the other kind, a missing item, a source without filters.
  EXPECT_EQ(said(call("POST", kClip + "/paste/filters", R"({"name":"Pic"})")),
            "400 invalid: The clipboard holds a source, not filters: copy filters first.");
  // Item 9 isn't in "Main", so the command fails and nothing reaches the slot.
  EXPECT_EQ(call("POST", kClip + "/source", R"({"scene":"Main","id":9})").status, 404);
  EXPECT_EQ(said(call("POST", kClip + "/filters", R"({"name":"Pic"})")),
            "400 invalid: \"Pic\" has no filters to copy.");
  // After the three refusals the view must still match the first copy to the letter.
  EXPECT_EQ(call("GET", kClip).text, copied.text);

  EXPECT_EQ(call("DELETE", kClip).status, 204);
  EXPECT_EQ(call("GET", kClip).status, 404);
}

TEST_F(ClipboardRoutesTest, CopiedFiltersPasteOntoSourcesAndItemsUnderFreeNames) {
  open_studio();
  // A null item reads like one left out: the name alone picks the source.
  const auto copied = call("POST", kClip + "/filters", R"({"name":"Cam","item":null})");
  ASSERT_EQ(copied.status, 200) << copied.text;
  // "count" is 2 for the two filters of "Cam"; for a copied filter set "from" is the source, not a
  // scene.
  EXPECT_EQ(copied.text, R"({"count":2,"from":"Cam","kind":"filters","name":"Cam"})");
  EXPECT_EQ(said(call("POST", kClip + "/paste/source", R"({"scene":"Other"})")),
            "400 invalid: The clipboard holds filters, not a source: copy a source first.");

  // The first paste finds "Pic" without filters and keeps the names; the second meets them and has
  // to number its own.
  for (int i = 0; i < 2; ++i) {
    const auto pasted = call("POST", kClip + "/paste/filters", R"({"name":"Pic"})");
    ASSERT_EQ(pasted.status, 200) << pasted.text;
    EXPECT_EQ(pasted.text, R"({"notes":[]})");
  }
  EXPECT_EQ(filter_names("Pic"), (std::vector<std::string>{"Warm", "Quiet", "Warm 2", "Quiet 2"}));

  // An item target: the source named beside it must be the one the item shows.
  EXPECT_EQ(said(call("POST", kClip + "/paste/filters", R"({"name":"Cam","item":{"scene":"Main","id":2}})")),
            "404 studio_no_source: There's no source called \"Cam\" for item 2 in \"Main\".");
  // The item is written as a list here, scene first and then id, and is read like the object form.
  // With the name empty, the source behind item 2 isn't compared.
  EXPECT_EQ(call("POST", kClip + "/paste/filters", R"({"name":"","item":["Main",2]})").status, 200);
  // Four filters from the two pastes by name and two from this one make 6; the refused paste for
  // "Cam" added none.
  EXPECT_EQ(filter_names("Pic").size(), 6U);

  // An item's copy names the source the item shows; an empty name isn't checked.
  const auto from_item = call("POST", kClip + "/filters", R"({"name":"","item":{"scene":"Main","id":1}})");
  ASSERT_EQ(from_item.status, 200) << from_item.text;
  // The request named no source, so "Cam" can only have come from what item 1 shows.
  EXPECT_EQ(from_item.body["from"], "Cam");
}

TEST_F(ClipboardRoutesTest, BadBodiesAreRefusedBeforeTheStudioIsAsked) {
  // No Studio open: a body that passed its checks would answer "studio_stopped".
  const std::string name_rule = "400 invalid: name: 1 to 100 letters on one line.";
  struct Case {
    std::string path, body, said;
  };
  // An empty last member means only the status is checked, as for bodies refused while the JSON is
  // read. The name rule is compared in full; " Cam" breaks it by its leading space.
  const Case cases[] = {
      {"/source", R"({"scene":"Main","id":"1"})", ""},
      {"/source", R"({"scene":"Main","id":5.5})", ""},
      {"/source", R"({"scene":"","id":1})", name_rule},
      {"/filters", R"({"item":null})", ""},
      {"/filters", R"({"name":" Cam"})", name_rule},
      {"/filters", R"({"name":"","item":{"scene":"","id":1}})", name_rule},
      {"/paste/source", R"({})", ""},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", kClip + c.path, c.body);
    EXPECT_EQ(a.status, 400) << c.path << " " << c.body << " " << a.text;
    if (!c.said.empty()) {
      EXPECT_EQ(said(a), c.said) << c.body;
    }
  }
  // The counterpart to the cases above: a good body gets as far as the closed Studio, so their
  // 400s came from the checks before it.
  EXPECT_EQ(code(call("POST", kClip + "/source", R"({"scene":"Main","id":1})")), "studio_stopped");
}

}  // namespace
}  // namespace corvalith::server
