/*
 * Checks the list records with well-formed, mistyped and stray JSON. Scene items and input kinds
 * go through `scene_item_entries` and `input_kind_names`, which take a whole array, so skipping,
 * indexes and order are checked on the finished list. Filters and scene names are checked element
 * by element.
 */
#include "server/obsws/obsws_list_records.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "server/obsws/obsws_input_requests.hpp"
#include "server/obsws/obsws_scene_item_requests.hpp"

namespace corvalith::server {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

TEST(ObswsListRecords, SceneItemRecordsTakeOnlyBooleansAndCopyTheRest) {
  // The first item's "group" is the text "true", not a boolean, so it reads as false; its numeric
  // kind and text id are copied as they are.
  const auto entries = scene_item_entries(parse(
      R"([{"id":"a7","name":"Cam","group":"true","kind":5},)"
      R"({"id":2,"name":"Box","group":true,"children":[{"id":3,"name":"Inner"}]},)"
      R"({"name":"Cam"}])"));
  ASSERT_EQ(entries.size(), 3U);  // the group's children give no records of their own
  // First of three, so its index is 3 - 1 - 0 = 2. The uuid is filled in from the entry itself,
  // because what matters is how it compares between entries, checked below.
  EXPECT_EQ(entries[0], parse(R"({"inputKind":5,"isGroup":false,"sceneItemEnabled":true,"sceneItemId":"a7",)"
                              R"("sceneItemIndex":2,"sceneItemLocked":false,"sourceName":"Cam",)"
                              R"("sourceType":"OBS_SOURCE_TYPE_INPUT","sourceUuid":")" +
                              entries[0]["sourceUuid"].get<std::string>() + R"("})"));
  EXPECT_EQ(entries[1]["isGroup"], true);
  EXPECT_EQ(entries[1]["sourceType"], "OBS_SOURCE_TYPE_SCENE");
  // An item without an id keeps its record, with null in its place.
  EXPECT_EQ(entries[2]["sceneItemId"], nullptr);
  EXPECT_EQ(entries[0]["sourceUuid"], entries[2]["sourceUuid"]);
  EXPECT_NE(entries[0]["sourceUuid"], entries[1]["sourceUuid"]);
  EXPECT_EQ(scene_item_entry(parse("7"), 0, 1), std::nullopt);
}

TEST(ObswsListRecords, EveryFilterElementGivesARecordInArrayOrderWithEmptySettings) {
  // The stray 5 still takes index 1, so the filter after it keeps its own place, 2. The text "yes"
  // doesn't count as enabled.
  const auto filters = parse(R"([{"name":"Blur","kind":"blur","enabled":true,"settings":{"size":3}},5,)"
                             R"({"name":"Key","enabled":"yes"}])");
  EXPECT_EQ(filter_entry(filters[0], 0), parse(R"({"filterEnabled":true,"filterIndex":0,"filterKind":"blur",)"
                                               R"("filterName":"Blur","filterSettings":{}})"));
  EXPECT_EQ(filter_entry(filters[1], 1), parse(R"({"filterEnabled":false,"filterIndex":1,"filterKind":null,)"
                                               R"("filterName":null,"filterSettings":{}})"));
  EXPECT_EQ(filter_entry(filters[2], 2)["filterEnabled"], false);
}

TEST(ObswsListRecords, InputKindsAndSceneNamesTakeOnlyTheirTexts) {
  // Five elements give two kinds: the object without an id and the 5 are dropped, the repeated
  // "browser_source" appears once, and the result is sorted, not in the order met.
  EXPECT_EQ(input_kind_names(parse(R"({"inputs":[{"id":"image_source"},"browser_source",{"name":"x"},5,)"
                                   R"({"id":"browser_source"}]})")),
            parse(R"(["browser_source","image_source"])"));
  EXPECT_EQ(input_kind_names(parse("{}")), parse("[]"));
  struct Case { std::string_view element; std::optional<std::string> texts, members; };
  // Each reader takes one form only: a bare text gives nothing as a record, and a record gives
  // nothing as a text.
  const Case cases[] = {
      {R"("Live")", "Live", std::nullopt},
      {R"({"name":"Live"})", std::nullopt, "Live"},
      {R"({"name":3})", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scene_name_texts(parse(c.element)), c.texts) << c.element;
    EXPECT_EQ(scene_name_members(parse(c.element)), c.members) << c.element;
  }
}

}  // namespace
}  // namespace corvalith::server
