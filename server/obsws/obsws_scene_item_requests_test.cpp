/*
 * Tests the scene item helpers on JSON literals, with no Studio or server behind them. The first
 * test covers how a list of items becomes `sceneItems`. The other two cover how an id is read from
 * a request and then looked up in a list.
 */
#include "server/obsws/obsws_scene_item_requests.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

TEST(ObswsSceneItems, AnItemWithoutANameIsLeftOutButKeepsItsPlaceInTheCount) {
  // The list is top first, so the three items count down 2, 1, 0. The unnamed id 2 takes 1 with
  // it, which leaves 2 and 0.
  const auto entries = scene_item_entries(parse(R"([{"id":3,"name":"Top","kind":"image_source"},{"id":2},)"
                                                R"({"id":1,"name":"Low","visible":false,"locked":true}])"));
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0]["sceneItemIndex"], 2);
  EXPECT_EQ(entries[0]["sceneItemEnabled"], true);  // no "visible": shown
  EXPECT_EQ(entries[0]["sceneItemLocked"], false);
  EXPECT_EQ(entries[1]["sceneItemIndex"], 0);
  EXPECT_EQ(entries[1]["inputKind"], nullptr);
  EXPECT_EQ(entries[1]["sceneItemEnabled"], false);
  EXPECT_EQ(entries[1]["sceneItemLocked"], true);
}

TEST(ObswsSceneItems, IdsAreSigned64BitIntegersFoundOneGroupLevelDeep) {
  struct Case {
    std::string_view data, want;
  };
  // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds. 3.0 is refused
  // although its value is whole.
  const Case cases[] = {
      {R"({"sceneItemId":-5})", "-5"},
      {R"({"sceneItemId":3.0})", "401 `sceneItemId` must be a number."},
      {R"({"sceneItemId":9223372036854775808})", "401 `sceneItemId` must be a number."},
      {R"({"sceneItemId":"3"})", "401 `sceneItemId` must be a number."},
      {R"({"sceneItemId":null})", "300 Your request is missing the `sceneItemId` field."},
  };
  for (const auto& c : cases) {
    auto id = require_scene_item_id(parse(c.data));
    EXPECT_EQ(id ? std::to_string(*id) : std::to_string(id.error().code) + " " + id.error().comment, c.want) << c.data;
  }
  const auto items =
      parse(R"([{"id":4,"group":true,"children":[{"id":7,"group":true,"children":[{"id":9}]}]},{"id":1}])");
  // Id 7 is a child of a top-level group and is found; 9 sits one group deeper and is not.
  EXPECT_EQ(scene_item_in(items, 7).value()["id"], 7);
  EXPECT_EQ(scene_item_in(items, 9), std::nullopt);
  EXPECT_EQ(scene_item_in(items, 1).value()["id"], 1);
  // A group's child with the same id as a later item of the scene: the scene's own item.
  const auto clash = parse(R"([{"id":2,"name":"G","children":[{"id":1,"name":"Inner"}]},{"id":1,"name":"Cam"}])");
  EXPECT_EQ(scene_item_in(clash, 1).value()["name"], "Cam");
}

TEST(ObswsSceneItems, FindsTheFirstObjectWhoseIdIsThatInteger) {
  // 18446744073709551615 has the same 64 bits as -1 and stands before the real -1, so a lookup
  // that merely cast the number would return the wrong object.
  const auto values = parse(R"([3,{"name":"a"},{"id":"7"},{"id":7.0},{"id":18446744073709551615},{"id":7,"n":1},)"
                            R"({"id":7,"n":2},{"id":-1}])");
  std::vector<const json::Value*> sequence;
  for (const auto& v : values) sequence.push_back(&v);
  const auto found = [&](std::int64_t id) -> std::string {
    const auto* found = find_item_by_id(sequence, id);
    return found ? json::to_text(*found) : "none";
  };
  EXPECT_EQ(found(7), R"({"id":7,"n":1})");
  EXPECT_EQ(found(-1), R"({"id":-1})");
  EXPECT_EQ(found(0), "none");
  EXPECT_EQ(find_item_by_id({}, 7), nullptr);
}

}  // namespace
}  // namespace corvalith::server
