/*
 * Reads the clipboard's JSON forms back and pastes copied filters onto small stages built from
 * collection text. A refused paste is judged by comparing the whole document before and after it,
 * an accepted one by its notes and by the filter list that results.
 */
#include "studio/edits/clipboard_copies.hpp"

#include <gtest/gtest.h>

#include "studio/document/document_reading.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;
using testing::stage_of;

// No source here uses shader_x, while "Cam" already has a color_filter_v2, so in the paste test
// below "Odd" is the one filter that can be refused.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"color_source","name":"Cam","filters":[{"id":"color_filter_v2","name":"Warm","uuid":"a","settings":{}}]},
  {"id":"color_source","name":"Pic"},
  {"id":"scene","name":"S","settings":{"items":[{"id":1,"name":"Cam"}]}}]})j";

TEST(ClipboardCopies, TheFormsReadBackOnlyWhatTheirCopyAnswered) {
  EXPECT_FALSE(item_clipboard_from_json(parse(R"({"item":1,"sources":{}})")));
  const auto bare = item_clipboard_from_json(parse(R"({"item":null,"sources":[]})"));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->item.is_null());
  EXPECT_TRUE(bare->sources.empty());
  EXPECT_FALSE(copied_filters_from_json(parse(R"({"from":"Cam"})")));
  // A "from" that is a number doesn't spoil the copy; it reads as empty text, and the empty filter
  // list is accepted too.
  EXPECT_EQ(copied_filters_from_json(parse(R"({"filters":[],"from":7})"))->from, "");
}

TEST(ClipboardCopies, PastedFiltersMustRunHereAndListenOnlyToThisCollection) {
  auto stage = stage_of(kCollection);
  const auto before = document_of(*stage);
  const auto foreign = copied_filters_from_json(parse(R"({"from":"X","filters":[
    {"id":"color_filter_v2","name":"Warm"},{"id":"shader_x","name":"Odd"}]})"));
  // The filter that can run comes first and the refused one second, so the unchanged document
  // shows that the whole list is checked before the first filter is added.
  const auto refused = paste_clipboard_filters(*stage, SourceTarget::source("Pic"), "", *foreign);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "The filter \"Odd\" is a shader_x filter, which this computer can't run.");
  EXPECT_EQ(document_of(*stage), before);

  // A kind the collection already uses runs here; a sidechain to a missing source is turned off.
  const auto compressor = copied_filters_from_json(parse(R"({"from":"X","filters":[
    {"id":"color_filter_v2","name":"Warm","uuid":"a"},
    {"id":"compressor_filter","name":"Comp","settings":{"sidechain_source":"Gone"}}]})"));
  ASSERT_TRUE(compressor);
  // "Pic" already has both kinds, and its "Warm" shares name and uuid with a pasted filter, so
  // this one paste meets a name clash and a uuid clash.
  auto fixed = stage_of(R"j({"sources":[{"id":"color_source","name":"Pic","filters":[
    {"id":"compressor_filter","name":"Old","settings":{}},{"id":"color_filter_v2","name":"Warm","uuid":"a"}]}]})j");
  const auto notes = paste_clipboard_filters(*fixed, SourceTarget::source("Pic"), "", *compressor);
  ASSERT_TRUE(notes) << notes.error().text;
  ASSERT_EQ(notes->size(), 1U);
  EXPECT_EQ(notes->front(),
            "The compressor \"Comp\" on \"Pic\" listened to \"Gone\", which isn't in this collection: its sidechain is "
            "set to None.");
  const auto doc = document_of(*fixed);
  const auto& list = (*find_source_in(doc, "Pic"))["filters"];
  // The two old filters stay in front and the two pasted ones follow in their copied order, at 2
  // and 3.
  ASSERT_EQ(list.size(), 4U);
  EXPECT_EQ(list[2]["name"], "Warm 2");
  EXPECT_NE(list[2]["uuid"], "a");
  EXPECT_EQ(list[3]["settings"]["sidechain_source"], "none");
}

}  // namespace
}  // namespace corvalith::studio
