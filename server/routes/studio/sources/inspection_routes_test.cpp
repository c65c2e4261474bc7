// The reads of a source, filter or item and a filter's removal, through the real
// server over the Studio's own window-thread answers.
#include "server/routes/studio/sources/inspection_routes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "studio/kinds/kind_defaults.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

// The tests lean on these exact values. "Cam 1" stands in Main twice: item 1 has a filter of its
// own, item 2 a position, a crop and a bounds type. The source itself carries Warm, which is
// enabled, and Quiet, which is not. "Odd" has a kind the engine can't show, for the 422 case, and
// its item 3 stores no bounds.
constexpr const char* kCollection = R"({"current_program_scene":"Main","current_scene":"Main",
  "scene_order":[{"name":"Main"}],"sources":[
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":3,"items":[
    {"id":1,"name":"Cam 1","visible":true,"corvalith_filters":[
      {"id":"color_filter_v2","versioned_id":"color_filter_v2","name":"Own","enabled":true,"settings":{}}]},
    {"id":2,"name":"Cam 1","visible":true,"bounds_type":9,"pos":{"x":10,"y":20},"crop_left":4},
    {"id":3,"name":"Odd","visible":true}]}},
  {"id":"color_source","versioned_id":"color_source_v3","name":"Cam 1","settings":{"color":255,"extra":5},
   "filters":[{"id":"color_filter_v2","versioned_id":"color_filter_v2","name":"Warm","enabled":true,
               "settings":{"gamma":0.5}},
              {"id":"noise_suppress_filter_v2","versioned_id":"noise_suppress_filter_v2","name":"Quiet",
               "enabled":false,"settings":{}}]},
  {"id":"mystery_source","versioned_id":"mystery_source","name":"Odd","settings":{}}]})";

// Starts with no collection on the stage, so a test can check the studio_stopped refusal before it
// calls open_studio.
class InspectionRoutesTest : public testing::StateStudioRoutesTest {
 protected:
  // Replaces the whole stage with a fresh kCollection, so a test's removals don't reach the next
  // one that opens it.
  void open_studio() {
    studio_->with_state([](studio::StudioState& s) {
      s.stage = studio::testing::stage_of(kCollection, {},
                                          studio::StageServices{testing::deviceless_catalogue(), nullptr, {}});
    });
  }
  // "code: message" of an error, else the body's text.
  static std::string said(const Answer& a) {
    // Joins code and message so that one comparison pins both. A 204 has no error object and falls
    // through to its text, which is empty.
    return a.body.is_object() && a.body.contains("error") ? code(a) + ": " + message(a) : a.text;
  }
};

// The space in "Cam 1" travels as %20, so these calls also need the path to be decoded before the
// name is looked up.
const std::string kSource = "/studio/engine/sources/Cam%201";
const std::string kItems = "/studio/engine/scenes/Main/items";

TEST_F(InspectionRoutesTest, ReadsAnswerTheStudiosViews) {
  open_studio();
  const auto settings = call("GET", kSource + "/settings");
  ASSERT_EQ(settings.status, 200) << settings.text;
  EXPECT_EQ(settings.body["color"], 255);  // stored wins over the default
  EXPECT_EQ(settings.body["extra"], 5);    // kept though the kind has no such key
  const auto defaults = studio::kind_defaults("color_source_v3");
  ASSERT_TRUE(defaults);
  // The collection stores only color and extra for this source, so the other default keys can be
  // in the answer only if the defaults were merged in.
  for (const auto& [key, value] : defaults->items()) EXPECT_TRUE(settings.body.contains(key)) << key;

  const auto filter = call("GET", kSource + "/filters/Warm/settings");
  ASSERT_EQ(filter.status, 200) << filter.text;
  EXPECT_EQ(filter.body["gamma"], 0.5);
  EXPECT_TRUE(call("GET", kSource + "/options").body.is_array());
  EXPECT_TRUE(call("GET", kSource + "/filters/Warm/options").body.is_array());

  const auto stretched = call("GET", kItems + "/2/transform");
  ASSERT_EQ(stretched.status, 200) << stretched.text;
  // Item 2 stores bounds_type 9 and must read back as a word. Item 3 below stores none at all and
  // must still answer "none" rather than leave the member out.
  EXPECT_EQ(stretched.body["bounds"], "max");
  EXPECT_EQ(stretched.body["x"], 10);
  EXPECT_EQ(stretched.body["crop_left"], 4);
  EXPECT_EQ(call("GET", kItems + "/3/transform").body["bounds"], "none");

  // The item's own filter, then the source's sound filter that still acts on it.
  const auto item_filters = call("GET", kItems + "/1/filters");
  ASSERT_EQ(item_filters.status, 200) << item_filters.text;
  // Comparing the whole body also proves what is left out: the source's Warm filter isn't listed
  // for the item. Quiet is listed although it is disabled.
  EXPECT_EQ(item_filters.body, studio::testing::parse(R"([
    {"name":"Own","kind":"color_filter_v2","enabled":true,"scope":"item"},
    {"name":"Quiet","kind":"noise_suppress_filter_v2","enabled":false,"scope":"source"}])"));
  const auto source_filters = call("GET", kSource + "/filters");
  EXPECT_EQ(source_filters.body.size(), 2u) << source_filters.text;
  // scope tells an item's own filters from its source's, so a source's plain list has no use for
  // it.
  EXPECT_FALSE(source_filters.body[0].contains("scope"));

  const auto doc = testing::served_openapi(base_, session());
  // The raw texts are held against the schemas the server itself publishes. Both filter lists go
  // through StudioFilterViews, one with scope and one without, so that schema can't require it.
  for (const auto& v : testing::check_bodies(doc, {{"StudioSettings", settings.text},
                                                   {"StudioItemTransform", stretched.text},
                                                   {"StudioFilterViews", item_filters.text},
                                                   {"StudioFilterViews", source_filters.text}})) {
    EXPECT_EQ(v, "ok");
  }
}

TEST_F(InspectionRoutesTest, RefusalsComeFromThePathTheChecksAndTheStudio) {
  struct Case {
    std::string method, path;
    int status;
    std::string said;  // ends in ": " when only its start is fixed
  };
  // One letter over the limit of 100.
  const std::string long_name(101, 'n');
  // Run before the Studio is opened, which shows the order of the checks. A bad name or id gets
  // its 400 even with no Studio running, and only the last path, which is well formed, gets as far
  // as the 409.
  const std::vector<Case> closed = {
      {"GET", "/studio/engine/sources/" + long_name + "/settings", 400, "invalid: name: 1 to 100 letters on one line."},
      {"GET", kSource + "/filters/%20Warm/options", 400, "invalid: name: 1 to 100 letters on one line."},
      {"GET", kItems + "/abc/transform", 400, "Invalid URL: Cannot parse `abc` to a `i64`"},
      {"GET", kItems + "/1.5/filters", 400, "Invalid URL: Cannot parse `1.5` to a `i64`"},
      {"GET", kSource + "/settings", 409, "studio_stopped: Start the Studio first."},
  };
  for (const auto& k : closed) {
    const auto a = call(k.method, k.path);
    EXPECT_EQ(a.status, k.status) << k.path << " " << a.text;
    EXPECT_EQ(said(a), k.said) << k.path;
  }
  open_studio();
  // The stage is open now, so a refusal depends on what the collection holds: 404 for a source,
  // filter or item that isn't there, 422 for a source that is there but can't be shown. These run
  // in order on one stage, and the removals come last because they change it.
  const std::vector<Case> open = {
      {"GET", "/studio/engine/sources/Nope/settings", 404, "studio_no_source: There's no source called \"Nope\"."},
      {"GET", kSource + "/filters/Gone/settings", 404,
       "studio_no_filter: \"Cam 1\" has no filter called \"Gone\"."},
      {"GET", "/studio/engine/sources/Odd/options", 422,
       "studio_failed: Corvalith's own engine can't show \"Odd\" yet."},
      {"GET", kItems + "/-3/transform", 404, "studio_no_source: \"Main\" has no item -3."},
      // Removing twice: the second finds it gone.
      {"DELETE", kSource + "/filters/Warm", 204, ""},
      {"DELETE", kSource + "/filters/Warm", 404, "studio_no_filter: \"Cam 1\" has no filter called \"Warm\"."},
  };
  for (const auto& k : open) {
    const auto a = call(k.method, k.path);
    EXPECT_EQ(a.status, k.status) << k.path << " " << a.text;
    if (k.said.ends_with(": ")) {
      EXPECT_TRUE(said(a).starts_with(k.said)) << said(a);
    } else {
      EXPECT_EQ(said(a), k.said) << k.path;
    }
  }
  // Read back after both removals: Warm is gone and Quiet is untouched, so the refused second call
  // took nothing else with it.
  const auto left = call("GET", kSource + "/filters");
  ASSERT_EQ(left.body.size(), 1u) << left.text;
  EXPECT_EQ(left.body[0]["name"], "Quiet");
}

TEST_F(InspectionRoutesTest, NoDeviceAndNoKeyOutsideItsScope) {
  open_studio();
  // A key that may control the Studio still may not take a filter away.
  const auto control = api_key({core::ApiKeyScope::StudioControl});
  EXPECT_EQ(call("DELETE", kSource + "/filters/Warm", "", control).status, 403);
  // Here the caller is the owner, but from another device: reading is refused as well as removing.
  // The helper returns a pair whose first member is the status.
  EXPECT_EQ(remote_owner_call("GET", kItems + "/2/transform").first, 403u);
  EXPECT_EQ(remote_owner_call("DELETE", kSource + "/filters/Warm").first, 403u);
  // Both filters are still there, so the 403s came before the removal took effect.
  EXPECT_EQ(call("GET", kSource + "/filters").body.size(), 2u);
}

// The media engine runs for this one: a player whose file isn't there has no
// playback to report.
TEST_F(InspectionRoutesTest, AMediaSourceWithoutItsFileIsNotPlayingYet) {
  // Puts up its own small collection instead of calling open_studio, because kCollection has no
  // media source.
  studio_->with_state([](studio::StudioState& s) {
    s.stage = studio::testing::stage_of(R"({"current_program_scene":"Main","current_scene":"Main","sources":[
      {"id":"ffmpeg_source","versioned_id":"ffmpeg_source","name":"Clip","settings":{"local_file":"/nonexistent/clip.mp4"}},
      {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Clip","id":1}]}}]})",
                                        studio::Canvas{64, 36, 30});
  });
  const auto a = call("GET", "/studio/engine/sources/Clip/media");
  EXPECT_EQ(a.status, 422) << a.text;
  EXPECT_EQ(said(a), "studio_failed: \"Clip\" isn't playing yet.");
  // An unknown name is refused in other words, so the 422 above means that Clip was found and only
  // its playback was lacking.
  EXPECT_EQ(said(call("GET", "/studio/engine/sources/Nope/media")),
            "studio_no_source: There's no source called \"Nope\".");
}

}  // namespace
}  // namespace corvalith::server
