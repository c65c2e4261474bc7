/*
 * Checks the stored forms of an item's show and hide transitions, the Studio mode options, the
 * quick transitions and the deinterlace mode. Each test builds a Stage from the same JSON text,
 * calls the setters, then compares the document or the values read back. The steps inside a test
 * share one Stage, so later expectations rest on what earlier calls stored. Refusals are compared
 * by their exact text.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/json/json.hpp"
#include "studio/testing/stage_testing.hpp"
#include "studio/transitions/item_transitions.hpp"
#include "studio/transitions/studio_mode_options.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;
using testing::stage_of;

// "corvalith" is a string here on purpose: reading has to fall back to defaults, and writing has
// to replace it with an object.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"color_source_v3","name":"C"},
  {"id":"group","name":"G","settings":{"items":[{"id":1,"name":"C"}]}},
  {"id":"scene","name":"S","settings":{"items":[{"id":1,"name":"C"},{"id":2,"name":"G"}]}}],
  "corvalith":"damaged"})j";

TEST(ItemTransitions, StoredOnTheItemWhereItsHolderKeepsIt) {
  auto stage = stage_of(kCollection);
  ASSERT_TRUE(set_item_transition(*stage, "S", 1, true, ItemTransition{"fade_transition", 400}));
  ASSERT_TRUE(set_item_transition(*stage, "S", 1, false, std::nullopt));
  const auto doc = document_of(*stage);
  EXPECT_EQ(doc["sources"][2]["settings"]["items"][0]["show_transition"],
            parse(R"j({"id":"fade_transition","duration":400})j"));
  // Clearing leaves an empty object under the key; it doesn't remove the key.
  EXPECT_EQ(doc["sources"][2]["settings"]["items"][0]["hide_transition"], json::Value::object());
  const auto before = document_of(*stage);
  // Item 9 doesn't exist in "S", and the document must be the same after the refusal as before it.
  EXPECT_EQ(set_item_transition(*stage, "S", 9, true, std::nullopt).error().text, "\"S\" has no item 9.");
  EXPECT_EQ(document_of(*stage), before);
  EXPECT_FALSE(set_item_transition(*stage, "Nowhere", 1, true, std::nullopt));
}

TEST(StudioModeOptions, StoredValuesAndTheirDefaults) {
  auto stage = stage_of(kCollection);
  EXPECT_EQ(studio_mode_options(*stage), StudioOptions{});
  set_studio_mode_options(*stage, StudioOptions{false, true, true, false});
  // The damaged "corvalith" made an object holding only the options.
  EXPECT_EQ(document_of(*stage)["corvalith"],
            parse(R"j({"studio_options":{"swap":false,"duplicate_scene":true,"duplicate_sources":true,"double_click":false}})j"));

  struct Case {
    const char* stored;
    StudioOptions want;
  };
  // An object fills the fields it lacks from the defaults, and a list is read by position, so
  // [false,false] sets swap and duplicate_scene. A member of the wrong type, a list of five or a
  // plain string gives the defaults.
  const Case cases[] = {
      {R"j({"swap":false})j", {false, true, false, false}},
      {R"j({"swap":1})j", {}},
      {R"j([false,false])j", {false, false, false, false}},
      {R"j([true,true,true,true,true])j", {}},
      {R"j("x")j", {}},
  };
  for (const auto& c : cases) {
    set_extension_value(*stage, "studio_options", parse(c.stored));
    EXPECT_EQ(studio_mode_options(*stage), c.want) << c.stored;
  }

  // Nothing is stored under "quick" yet, so these two are the built-in ones.
  EXPECT_EQ(quick_transitions(*stage).size(), 2U);
  // A missing "ms" reads as 300, while a stored 0 stays 0.
  set_extension_value(*stage, "quick", parse(R"j([{"kind":"cut_transition","ms":0},{"kind":"fade_transition"}])j"));
  EXPECT_EQ(quick_transitions(*stage), (std::vector<TransitionInfo>{{"cut_transition", 0}, {"fade_transition", 300}}));
  // A stored empty list stays empty and doesn't bring the two built-in entries back.
  ASSERT_TRUE(set_quick_transitions(*stage, {}));
  EXPECT_TRUE(quick_transitions(*stage).empty());
  const std::string refusal = "At most 16 quick transitions, each 0 to 20000 ms.";
  // 16 entries of 20000 ms sit exactly on both limits; 17 entries or 20001 ms are refused and
  // leave the stored 16 alone.
  EXPECT_TRUE(set_quick_transitions(*stage, std::vector<TransitionInfo>(16, {"fade_transition", 20000})));
  EXPECT_EQ(set_quick_transitions(*stage, std::vector<TransitionInfo>(17, {"fade_transition", 1})).error().text,
            refusal);
  EXPECT_EQ(set_quick_transitions(*stage, {{"fade_transition", 20001}}).error().text, refusal);
  EXPECT_EQ(quick_transitions(*stage).size(), 16U);

  EXPECT_TRUE(set_deinterlace_mode(*stage, "disable"));
  EXPECT_EQ(set_deinterlace_mode(*stage, "blend").error().text, "Corvalith's own engine doesn't deinterlace yet.");
}

}  // namespace
}  // namespace corvalith::studio
