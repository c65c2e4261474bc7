/*
 * Checks the lookups against small documents written as JSON, with odd entries among them: bare
 * values, kinds that are numbers, names that differ in case. The expected values fix how such
 * entries read, so a change in name_of or kind_of can show up here too.
 */
#include "studio/document/kind_lookups.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "studio/document/document_reading.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

// The kind is "versioned_id" when the member is there, whatever it holds; "id" only without it.
TEST(KindLookups, FiltersAreSoundFiltersByTheKindTheirFirstKindMemberGives) {
  struct Case {
    std::string_view name;
    std::string_view filters;
    std::string_view asked;
    bool named;
    bool sound;
  };
  // In the row with the empty name, the bare "x" has no name and so matches "", but it has no
  // sound kind; the gain filter there is named "A". Hence named is true and sound is false.
  const Case cases[] = {
      {"both kind members", R"([{"name":"Gain","id":"gain_filter","versioned_id":"gain_filter"}])", "Gain", true, true},
      {"a number as the versioned kind", R"([{"name":"Gain","id":"gain_filter","versioned_id":3}])", "Gain", true, false},
      {"only an id", R"([{"name":"Quiet","id":"noise_suppress_filter_v2"}])", "Quiet", true, true},
      {"a picture filter", R"([{"name":"Tint","id":"color_filter_v2"}])", "Tint", true, false},
      {"a later filter of the name", R"([{"name":"X","id":"color_filter_v2"},{"name":"X","id":"gain_filter"}])", "X",
       true, true},
      {"the empty name and a bare value", R"(["x",{"name":"A","id":"gain_filter"}])", "", true, false},
      {"another name and a bare value", R"(["x",4])", "A", false, false},
      {"the case of a name", R"([{"name":"gain","id":"gain_filter"}])", "Gain", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto filters = parse(c.filters);
    EXPECT_EQ(has_entry_named(filters, c.asked), c.named);
    EXPECT_EQ(has_audio_filter_named(filters, c.asked), c.sound);
  }
}

TEST(KindLookups, TheGroupWalkYieldsExactlyTheGroupsInOrder) {
  // A counts because its "versioned_id" wins over its "id". B differs in case, C's number hides
  // its "id", D has no kind, and the bare string is not a source. That leaves A and E.
  const auto sources = parse(R"([{"name":"A","id":"scene","versioned_id":"group"},{"name":"B","id":"Group"},
      {"name":"C","id":"group","versioned_id":7},{"name":"D"},"group",{"name":"E","id":"group"}])");
  GroupSources walk(sources);
  std::vector<std::string> found;
  while (const auto* g = walk.next_group_source()) found.emplace_back(name_of(*g));
  EXPECT_EQ(found, (std::vector<std::string>{"A", "E"}));
  EXPECT_EQ(walk.next_group_source(), nullptr);  // the end stays the end
  // An object in place of the list ends the walk on the first call.
  const auto not_a_list = parse("{}");
  GroupSources none(not_a_list);
  EXPECT_EQ(none.next_group_source(), nullptr);
}

TEST(KindLookups, AnySceneOfTheListMayShowTheSource) {
  auto stage = testing::stage_of(R"({"sources":[
      {"id":"scene","name":"Main","settings":{"items":[{"name":"Cam","id":1}]}},
      {"id":"image_source","name":"Pic","settings":{}}]})");
  // "Nowhere" doesn't exist and "Pic" is no scene; both are passed over and the search still
  // reaches "Main".
  EXPECT_TRUE(any_scene_has_item_named({"Nowhere", "Pic", "Main"}, *stage, "Cam"));
  // "Pic" exists as a source, but no item of "Main" shows it.
  EXPECT_FALSE(any_scene_has_item_named({"Main"}, *stage, "Pic"));
  EXPECT_FALSE(any_scene_has_item_named({}, *stage, "Cam"));
}

}  // namespace
}  // namespace corvalith::studio
