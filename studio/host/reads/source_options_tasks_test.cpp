/*
 * Runs the three option steps against small collections built from JSON text, calling them
 * directly one after another. The tests follow the steps' order: how the kind is read, a full pass
 * for one kind, then the failures that can stop the chain at the catalogue or at the last lookup.
 */
#include "studio/host/reads/source_options_tasks.hpp"

#include <gtest/gtest.h>

#include <string>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// "Mic" and "Main" both have a mixer bit set, but "Main" is a scene and is missing from the
// choices expected below. The last three entries cover the ways a kind can be incomplete.
constexpr std::string_view kCollection = R"({"sources":[
  {"id":"pulse_input_capture","versioned_id":"pulse_input_capture","name":"Mic","mixers":1},
  {"id":"image_source","versioned_id":"image_source","name":"Logo","mixers":0},
  {"id":"scene","versioned_id":"scene","name":"Main","mixers":1,"settings":{"items":[]}},
  {"id":"corvalith_visualizer","versioned_id":"corvalith_visualizer","name":"Bars","mixers":0},
  {"id":"color_source_v3","name":"Only id"},
  {"id":"color_source_v3","versioned_id":3,"name":"Odd id"},
  {"name":"No kind"}]})";

StudioState open_state() {
  StudioState state;
  state.stage = testing::stage_of(kCollection);
  return state;
}

TEST(SourceOptionsTasks, TheKindIsTheVersionedIdElseTheIdElseNothing) {
  StudioState closed;
  EXPECT_EQ(source_kind_task(closed, "Mic").error(), "Start the Studio first.");
  EXPECT_EQ(source_option_choices_task(closed, "Mic", json::Value::array()).error(), "Start the Studio first.");

  auto state = open_state();
  EXPECT_EQ(source_kind_task(state, "Bars"), "corvalith_visualizer");
  EXPECT_EQ(source_kind_task(state, "Only id"), "color_source_v3");
  // A "versioned_id" that is present but no text gives an empty kind; it does not fall back to the
  // "id" beside it.
  EXPECT_EQ(source_kind_task(state, "Odd id"), "");
  EXPECT_EQ(source_kind_task(state, "No kind"), "");
  EXPECT_EQ(source_kind_task(state, "Gone").error(), "There's no source called \"Gone\".");
}

TEST(SourceOptionsTasks, TheVisualizerOffersTheSoundOnAirAndTheSourcesWithSound) {
  auto state = open_state();
  auto kind = source_kind_task(state, "Bars");
  ASSERT_TRUE(kind) << kind.error();
  auto schemas = source_option_schemas(*kind, "Bars");
  ASSERT_TRUE(schemas) << schemas.error();
  auto filled = source_option_choices_task(state, "Bars", std::move(*schemas));
  ASSERT_TRUE(filled) << filled.error();
  const json::Value* source = nullptr;
  // Found by its key, so the test doesn't depend on the order of the options. The pointer stays
  // good because filled is not changed afterwards.
  for (const auto& option : *filled) {
    if (option.is_object() && option.value("key", "") == "source") source = &option;
  }
  ASSERT_NE(source, nullptr) << testing::text_of(*filled);
  EXPECT_EQ(testing::text_of((*source)["choices"]), R"(["Sound on air","Mic"])");
  // Choices and values pair up by position: "Mic" is second in both lists.
  EXPECT_EQ(testing::text_of((*source)["values"]), R"(["","Mic"])");
}

TEST(SourceOptionsTasks, AKindWithoutSchemasOrASourceGoneMeanwhileFails) {
  auto state = open_state();
  auto kind = source_kind_task(state, "No kind");
  ASSERT_TRUE(kind);
  EXPECT_EQ(source_option_schemas(*kind, "No kind").error(), "Corvalith's own engine can't show \"No kind\" yet.");

  auto bars = source_kind_task(state, "Bars");
  ASSERT_TRUE(bars);
  // The schemas are made while "Bars" still exists, so the failure below can only come from the
  // last step's own lookup.
  auto schemas = source_option_schemas(*bars, "Bars");
  ASSERT_TRUE(schemas);
  state.stage = testing::stage_of(R"({"sources":[]})");  // the collection changed between the two tasks
  EXPECT_EQ(source_option_choices_task(state, "Bars", std::move(*schemas)).error(),
            "There's no source called \"Bars\".");
}

}  // namespace
}  // namespace corvalith::studio
