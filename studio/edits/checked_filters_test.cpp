/*
 * Runs check_filter_kinds_then_add on a small collection: a refused batch must leave the document
 * equal to its earlier copy, and an accepted one must reach the source behind a scene item.
 */
#include "studio/edits/checked_filters.hpp"

#include <gtest/gtest.h>

#include "studio/document/document_reading.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;
using testing::stage_of;

// Item 1 of S shows Pic, so the source target and the item target lead to the same source.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"image_source","name":"Pic"},
  {"id":"scene","name":"S","settings":{"items":[{"id":1,"name":"Pic"}]}}]})j";

TEST(CheckedFilters, OneFilterTheStudioCantRunRefusesThemAll) {
  auto stage = stage_of(kCollection);
  const auto before = document_of(*stage);
  // The first filter is of an offered kind and the second isn't; the message names the second, and
  // the first isn't added either.
  const auto refused = check_filter_kinds_then_add(
      *stage, SourceTarget::source("Pic"),
      {parse(R"j({"versioned_id":"chroma_key_filter_v2","name":"Key"})j"), parse(R"j({"id":"shader_x","name":"Odd"})j")});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, "The filter \"Odd\" is a shader_x filter, which this computer can't run.");
  EXPECT_EQ(document_of(*stage), before);

  // The kind read from "id" alone, onto the source an item shows.
  ASSERT_TRUE(check_filter_kinds_then_add(*stage, SourceTarget::scene_item("S", 1),
                                          {parse(R"j({"id":"chroma_key_filter_v2","name":"Key"})j")}));
  const auto after = document_of(*stage);
  const auto* pic = find_source_in(after, "Pic");
  ASSERT_NE(pic, nullptr);
  ASSERT_TRUE((*pic)["filters"].is_array());
  EXPECT_EQ((*pic)["filters"][0]["name"], "Key");
  // S has no item 9, so the call fails although the filter list is empty.
  EXPECT_FALSE(check_filter_kinds_then_add(*stage, SourceTarget::scene_item("S", 9), {}));
}

}  // namespace
}  // namespace corvalith::studio
