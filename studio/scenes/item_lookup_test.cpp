/*
 * Checks the JSON lookups on small literal documents, with the stress on input of the wrong shape:
 * numbers as names, objects where lists belong, null pointers and JSON nulls. Most tests parse
 * their text through one helper and compare the result with plain values; the shortcut test works
 * on strings alone.
 */
#include "studio/scenes/item_lookup.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {
namespace {

// A text that does not parse is recorded as a failure and a null value is returned, so the test
// runs on without dereferencing an empty result.
json::Value parse(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value{};
}

TEST(ItemLookup, NamesMatchOnlyAsExactStrings) {
  const auto list = parse(R"([5, {"name": 7}, {"name": "A", "n": 1}, {"name": "B"}, {"name": "A", "n": 2}, "A"])");
  EXPECT_EQ((*scene_item_by_name(&list, "A"))["n"], 1);  // the first of two
  EXPECT_EQ(scene_item_by_name(&list, "a"), nullptr);
  EXPECT_EQ(scene_item_by_name(&list, "7"), nullptr);  // a number is no name
  EXPECT_TRUE(list_has_name(&list, "B"));
  EXPECT_FALSE(list_has_name(&list, "7"));
  // The 5 and the object with a numeric name take positions 0 and 1, so the first "A" is at 2.
  EXPECT_EQ(list_position_of_name(&list, "A"), 2u);  // non-objects count as positions
  EXPECT_EQ(list_names(&list), (std::vector<std::string>{"A", "B", "A"}));

  const auto not_list = parse(R"({"name":"A"})");
  // A null pointer and an object that itself has the name "A" must both behave like an empty list.
  for (const json::Value* l : {static_cast<const json::Value*>(nullptr), &not_list}) {
    EXPECT_EQ(scene_item_by_name(l, "A"), nullptr);
    EXPECT_FALSE(list_has_name(l, "A"));
    EXPECT_EQ(list_position_of_name(l, "A"), std::nullopt);
    EXPECT_TRUE(list_names(l).empty());
    EXPECT_TRUE(items_named(l, "A").empty());
  }
}

TEST(ItemLookup, ItemsNamedSearchesOneLevelOfGroups) {
  const auto items = parse(R"([{"name":"G","id":1,"children":[{"name":"G","id":2},
      {"name":"H","id":3,"children":[{"name":"G","id":4}]}]}, {"name":"G","id":5}])");
  std::vector<int> ids;
  for (const auto* v : items_named(&items, "G")) ids.push_back((*v)["id"].get<int>());
  // The item with id 4 lies two groups down and is left out; 1, 2, 5 also pins the order, a group
  // before its children and those before the next item.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 5}));
}

TEST(ItemLookup, MemberReadersTakeOnlyTheirType) {
  struct Case {
    std::string_view item;
    std::optional<bool> enabled;
    std::optional<std::string> kind;
  };
  // Covers the right types, wrong types under the right keys, missing keys, and an array in place
  // of the object.
  const Case cases[] = {
      {R"({"enabled":true,"kind":"image_source"})", true, "image_source"},
      {R"({"enabled":"true","kind":3})", std::nullopt, std::nullopt},
      {R"({})", std::nullopt, std::nullopt},
      {R"([true])", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto v = parse(c.item);
    EXPECT_EQ(item_enabled_flag(&v), c.enabled) << c.item;
    EXPECT_EQ(item_kind(&v), c.kind) << c.item;
  }
  EXPECT_EQ(item_enabled_flag(nullptr), std::nullopt);
  EXPECT_EQ(item_kind(nullptr), std::nullopt);
}

TEST(ItemLookup, SceneItemIdData) {
  const auto item = parse(R"({"id":12,"name":"Cam"})");
  EXPECT_EQ(json::value_to_text(*scene_item_id_data(&item)), R"({"sceneItemId":12})");
  const auto bare = parse(R"({"name":"Cam"})");
  EXPECT_EQ(json::value_to_text(*scene_item_id_data(&bare)), R"({"sceneItemId":null})");
  // A JSON null and a null pointer are different inputs that must give the same answer, unlike the
  // object without an id above.
  const json::Value null;
  EXPECT_EQ(scene_item_id_data(&null), std::nullopt);
  EXPECT_EQ(scene_item_id_data(nullptr), std::nullopt);
}

TEST(ItemLookup, HideShortcut) {
  EXPECT_EQ(split_hide_shortcut(std::nullopt, "hide:Main\nCamera"), (ShortcutSplit{"Main", "Camera"}));
  EXPECT_EQ(split_hide_shortcut(std::nullopt, "hide:Main\nCam\nX"), (ShortcutSplit{"Main", "Cam\nX"}));
  EXPECT_EQ(split_hide_shortcut(std::nullopt, "hide:Main"), std::nullopt);
  EXPECT_EQ(split_hide_shortcut(std::nullopt, "show:Main\nCamera"), std::nullopt);
  // The earlier result wins even though this key would split by itself.
  EXPECT_EQ(split_hide_shortcut(ShortcutSplit{"a", "b"}, "hide:Main\nCamera"), (ShortcutSplit{"a", "b"}));
}

}  // namespace
}  // namespace corvalith::studio
