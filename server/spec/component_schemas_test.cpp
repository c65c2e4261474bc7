/*
 * Tests the merged component schemas in two ways. The first three tests look at the map itself:
 * its size, its writing rules at any depth, its independence from other builds and its serialised
 * form. The last writes the map to a file and has sample bodies judged against it, which shows
 * what the schemas accept in practice. each_object() is the shared walk behind the rule checks.
 */
#include "server/spec/component_schemas.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "server/testing/schema_check.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::server::spec {
namespace {

// Ends in a slash, so cutting off its length leaves the bare schema name.
constexpr std::string_view kRefPrefix = "#/components/schemas/";

// Every schema object at any depth, with where it sits.
void each_object(const json::Value& v, const std::string& at,
                 const std::function<void(const json::Value&, const std::string&)>& visit) {
  // The parent is visited before its members, and the path grows on the way down, as in
  // "/ApiError/properties/error". Texts, numbers and null end the walk. Maps such as `properties`
  // are visited as well, though they are not schemas themselves.
  if (v.is_object()) {
    visit(v, at);
    for (const auto& [key, member] : v.items()) each_object(member, at + "/" + key, visit);
  } else if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) each_object(v[i], at + "/" + std::to_string(i), visit);
  }
}

TEST(ComponentSchemas, HoldTheWholeMapAndKeepTheirWritingRules) {
  const json::Value map = build_component_schemas();
  ASSERT_TRUE(map.is_object());
  // A name given by two groups counts once, because the later group replaces the earlier one.
  // Adding or removing a schema means changing this number, and perhaps the first or last name
  // below.
  EXPECT_EQ(map.size(), 305u);
  EXPECT_EQ(map.begin().key(), "AitumOutput");
  EXPECT_EQ(std::prev(map.end()).key(), "WebWindowBody");

  std::set<std::string> targets;
  each_object(map, "", [&](const json::Value& s, const std::string& at) {
    if (s.contains("$ref")) {
      // Even a description beside the reference makes the size 2 and fails.
      EXPECT_EQ(s.size(), 1u) << at << ": a reference stands alone";
      const std::string ref = s["$ref"].get<std::string>();
      // On failure this ends the visit of one object only; the walk goes on with its members.
      ASSERT_TRUE(ref.starts_with(kRefPrefix)) << at;
      EXPECT_TRUE(map.contains(ref.substr(kRefPrefix.size()))) << at << " -> " << ref;
      // The set keeps each target once, however many schemas point to it.
      targets.insert(ref);
    }
    // In a `properties` map, "type" can be the name of a property, whose value is an object.
    // Asking for an array skips that case and also the plain single type. What is left must be a
    // pair such as ["string","null"], with null last.
    if (s.contains("type") && s["type"].is_array()) {
      EXPECT_EQ(s["type"].size(), 2u) << at;
      EXPECT_EQ(s["type"].back(), "null") << at;
    }
    // The array check again tells the keyword from a property called "required". The names are
    // looked up in the `properties` of the same object, so a required list cannot lean on a schema
    // elsewhere.
    if (s.contains("required") && s["required"].is_array()) {
      EXPECT_FALSE(s["required"].empty()) << at << ": no empty required list";
      for (const auto& name : s["required"]) {
        EXPECT_TRUE(s.contains("properties") && s["properties"].contains(name.get<std::string>()))
            << at << " requires " << name << " without declaring it";
      }
    }
    // A bound has to be stored as an integer, even on a `number` type: 0 passes, 0.0 does not.
    // Values that are not numbers are skipped, since they belong to properties with such a name.
    for (const char* bound : {"minimum", "maximum", "exclusiveMinimum", "minLength", "maxLength", "minItems", "maxItems"}) {
      if (s.contains(bound) && s[bound].is_number()) {
        EXPECT_TRUE(s[bound].is_number_integer()) << at << "/" << bound;
      }
    }
  });
  // Counts distinct targets, not references, so a second reference to a known schema leaves it
  // alone.
  EXPECT_EQ(targets.size(), 87u);
}

TEST(ComponentSchemas, TwoBuildsAreEqualAndIndependent) {
  json::Value a = build_component_schemas();
  const json::Value b = build_component_schemas();
  EXPECT_EQ(json::value_to_text(a), json::value_to_text(b));
  // Changes one build after the texts were compared; the other must keep its value, which shows
  // that the two share no data.
  a["ApiError"]["type"] = "string";
  EXPECT_EQ(b["ApiError"]["type"], "object");
}

TEST(ComponentSchemas, SerialiseInKeyOrder) {
  const json::Value map = build_component_schemas();
  // Object members are sorted by key, so h comes before x, while the `required` array keeps the
  // order in which it was written.
  EXPECT_EQ(json::value_to_text(map["StudioItemBox"]),
            R"j({"properties":{"h":{"type":"number"},"w":{"type":"number"},"x":{"type":"number"},"y":{"type":"number"}},)j"
            R"j("required":["x","y","w","h"],"type":"object"})j");
  EXPECT_EQ(json::value_to_text(map["TestAlertRequest"]["properties"]["amount"]["exclusiveMinimum"]), "0");
  // Null appears in the enum as well as in the type; a validator needs both to accept it.
  EXPECT_EQ(json::value_to_text(map["AutoConfigView"]["properties"]["phase"]),
            R"j({"enum":["upload","discovering","encoding","picking",null],"type":["string","null"]})j");
}

// Bodies on either side of the schemas' edges, judged by ajv.
TEST(ComponentSchemas, AjvJudgesBodiesAtTheEdges) {
  store::testing::TempFolder folder;
  const auto doc = folder.path() / "schemas.json";
  // The references start at the root with "#/components/schemas/", so the map has to sit under
  // these two keys for them to resolve. The indexing creates the missing objects on the way.
  json::Value wrapper = json::Value::object();
  wrapper["components"]["schemas"] = build_component_schemas();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the check needs the file.
  std::ofstream(doc) << json::value_to_text(wrapper);

  struct Case {
    std::string schema;
    std::string body;
    bool valid;
  };
  // The longest key name that passes. The cases use it as it is, then with one more letter, 61 in
  // all, which must fail.
  const std::string sixty(60, 'a');
  // Many cases come in pairs around one edge: `duration_s` may be null but not 9, and an `amount`
  // of 0 fails because the minimum is exclusive. The codec vp9 is valid in a destination's quality
  // but refused in the request that sets it.
  const Case cases[] = {
      {"ApiError", R"j({"error":{"code":"x","message":"y"}})j", true},
      {"ApiError", R"j({"error":{"code":"x","message":"y","hint":null}})j", true},
      {"ApiError", R"j({"error":{"code":"x"}})j", false},
      {"ApiKeyCreate", R"j({"name":")j" + sixty + R"j(","scopes":["chat"]})j", true},
      {"ApiKeyCreate", R"j({"name":")j" + sixty + R"j(a","scopes":["chat"]})j", false},
      {"ApiKeyCreate", R"j({"name":"k","scopes":[]})j", false},
      {"ApiKeyCreate", R"j({"name":"k","scopes":["admin"]})j", false},
      {"ChannelTotal", R"j({"value":-1,"status":"ok","rounded":false,"since_connected":false})j", false},
      {"ChannelTotal", R"j({"value":null,"status":"hidden","rounded":false,"since_connected":false})j", true},
      {"ChannelTotalsResponse",
       R"j({"totals":{"twitch":{"followers":{"value":3,"status":"ok","rounded":false,"since_connected":false}}}})j", true},
      {"ChannelTotalsResponse", R"j({"totals":{"twitch":{"followers":{"value":3}}}})j", false},
      {"ChatSendRequest", R"j({"text":"hi","platforms":"all"})j", true},
      {"ChatSendRequest", R"j({"text":"hi","platforms":["twitch","kick"]})j", true},
      {"ChatSendRequest", R"j({"text":"hi","platforms":3})j", false},
      {"TestAlertRequest", R"j({"kind":"follow","amount":0})j", false},
      {"TestAlertRequest", R"j({"kind":"follow","platform":"facebook"})j", false},
      {"DestinationQuality", R"j({"mode":"same_as_main"})j", true},
      {"DestinationQuality", R"j({"mode":"same_as_main","width":2})j", false},
      {"DestinationQuality", R"j({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":499})j", false},
      {"DestinationQuality", R"j({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":60000,"codec":"vp9"})j", true},
      {"SetDestinationQualityRequest", R"j({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":6000,"codec":"vp9"})j",
       false},
      {"SetDestinationQualityRequest", R"j({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":6000,"codec":null})j",
       true},
      {"AutoConfigBenchmarkRequest", "{}", true},
      {"AutoConfigApplyRequest", R"j({"scale":[0,720]})j", false},
      {"AutoConfigApplyRequest", R"j({"scale":null,"video_kbps":60000})j", true},
      {"StudioSourceStatus", "{}", true},
      {"StoreLinkPreview",
       R"j({"uri":"corvalith://store/item/a.b","action":"view","item":{},"creator":{},"installed":null,)j"
       R"j("update_available":false,"safety_notes":[],"requires_confirmation":false})j",
       false},
      {"StoreUndoRequest", "{}", true},
      {"StoreUndoRequest", R"j({"token":""})j", false},
      {"PollSpec", R"j({"question":"Best?","options":["a","b"],"duration_s":null})j", true},
      {"PollSpec", R"j({"question":"Best?","options":["a"]})j", false},
      {"PollSpec", R"j({"question":"Best?","options":["a","b"],"duration_s":9})j", false},
      {"ScheduleCreate", R"j({"info":{"title":"Show"},"platforms":["facebook"],"start_ms":1})j", true},
      {"ScheduleCreate", R"j({"info":{"title":""},"platforms":["twitch"],"start_ms":1})j", false},
      {"LabelsMap", R"j({"latest_follower":"Ana"})j", true},
      {"LabelsMap", R"j({"latest_follower":3})j", false},
      {"PendingCrashReport", R"j({"pending":false,"kind":null,"created_ms":null,"preview_text":null})j", true},
  };
  std::vector<std::pair<std::string, std::string>> bodies;
  for (const Case& c : cases) bodies.emplace_back(c.schema, c.body);
  const auto verdicts = testing::check_bodies({doc.string(), ""}, bodies);
  // Verdicts are matched to cases by index, so `bodies` must keep the order of `cases`.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Anything but "ok" counts as a refusal here. A check that broke down would therefore pass for
    // a case expected to be invalid, and the next line catches that by refusing verdicts that
    // start with "error".
    EXPECT_EQ(verdicts[i] == "ok", cases[i].valid) << cases[i].schema << " " << cases[i].body << ": " << verdicts[i];
    EXPECT_FALSE(verdicts[i].starts_with("error")) << verdicts[i];
  }
}

}  // namespace
}  // namespace corvalith::server::spec
