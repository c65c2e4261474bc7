/*
 * Checks scene_has_single_output_items on small "sources" arrays parsed from JSON text. A table of
 * cases passes each array together with its first entry as the scene asked about, starting at
 * level 0, and compares the answer. Generated chains of scenes then pin the depth limit from both
 * sides. No Stage is needed, since the function works on plain values.
 */
#include "studio/document/lookups.hpp"

#include <gtest/gtest.h>

#include <string>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

// A chain S0 shows S1 ... shows S<levels>, whose one item is limited to the recording.
json::Value chain(int levels) {
  std::string sources = "[";
  // With levels = 2 this writes S0 showing S1 and S1 showing S2, each with a trailing comma, so
  // the entry appended after the loop must close the array.
  for (int i = 0; i < levels; ++i)
    sources += R"({"id":"scene","name":"S)" + std::to_string(i) + R"(","settings":{"items":[{"name":"S)" +
               std::to_string(i + 1) + R"("}]}},)";
  sources += R"({"id":"scene","name":"S)" + std::to_string(levels) +
             R"(","settings":{"items":[{"name":"X","corvalith_show":"recording"}]}}])";
  return parse(sources);
}

TEST(SingleOutputItems, AScenesOwnItemsAndTheScenesItShows) {
  struct Case {
    const char* name;
    const char* sources;  // the first entry is the scene asked about
    bool want;
  };
  // Only a real false in "visible" hides an item: the text "false" leaves it visible. The two loop
  // cases also require the walk to end when scenes show each other.
  const Case cases[] = {
      {"shown on both", R"([{"id":"scene","settings":{"items":[{"name":"A","corvalith_show":"both"},{"name":"B"}]}}])",
       false},
      {"a missing source limited to the stream",
       R"([{"id":"scene","settings":{"items":[{"name":"Nowhere","corvalith_show":"stream"}]}}])", true},
      {"hidden", R"([{"id":"scene","settings":{"items":[{"visible":false,"corvalith_show":"recording"}]}}])", false},
      {"visible as text", R"([{"id":"scene","settings":{"items":[{"visible":"false","corvalith_show":"recording"}]}}])",
       true},
      {"a backup copy",
       R"([{"id":"scene","settings":{"items":[{"group_item_backup":true,"corvalith_show":"stream"}]}}])", false},
      {"inside a group", R"([{"id":"scene","name":"Main","settings":{"items":[{"name":"G"}]}},
          {"id":"group","name":"G","settings":{"items":[{"name":"Cam","corvalith_show":"stream"}]}}])",
       true},
      {"a hidden group isn't looked into",
       R"([{"id":"scene","name":"Main","settings":{"items":[{"name":"G","visible":false}]}},
          {"id":"group","name":"G","settings":{"items":[{"name":"Cam","corvalith_show":"stream"}]}}])",
       false},
      {"the first scene of the name, past a source of it",
       R"([{"id":"scene","name":"Main","settings":{"items":[{"name":"N"}]}},{"id":"image_source","name":"N"},
          {"id":"scene","name":"N","settings":{"items":[{"corvalith_show":"stream"}]}}])",
       true},
      {"two scenes showing each other", R"([{"id":"scene","name":"A","settings":{"items":[{"name":"B"}]}},
          {"id":"scene","name":"B","settings":{"items":[{"name":"A"}]}}])",
       false},
      {"a loop with a limited item", R"([{"id":"scene","name":"A","settings":{"items":[{"name":"B"}]}},
          {"id":"scene","name":"B","settings":{"items":[{"name":"A"},{"corvalith_show":"recording"}]}}])",
       true},
  };
  for (const auto& c : cases) {
    const auto sources = parse(c.sources);
    EXPECT_EQ(scene_has_single_output_items(sources, sources[0], 0), c.want) << c.name;
  }
  // S0's own items are level 0, so the limited item of chain(8) sits at level 8, the last one
  // searched, and that of chain(9) at level 9, one too deep.
  const auto eight = chain(8), nine = chain(9);
  EXPECT_TRUE(scene_has_single_output_items(eight, eight[0], 0));
  EXPECT_FALSE(scene_has_single_output_items(nine, nine[0], 0));
}

}  // namespace
}  // namespace corvalith::studio
