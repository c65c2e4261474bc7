// Which of the two filter lists an edit reaches, and what copies of filters become.
#include "studio/edits/filter_edits.hpp"

#include <gtest/gtest.h>

#include "studio/document/document_reading.hpp"
#include "studio/edits/filter_views.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;
using testing::stage_of;

// Cam has a colour correction and a gain filter; item 1 shows it with its own list
// (a blur), item 2 without one; Mic is the desktop channel.
constexpr std::string_view kCollection = R"({"sources":[
  {"id":"dshow_input","name":"Cam","filters":[
    {"id":"color_filter_v2","name":"Colour","enabled":true,"settings":{"gamma":0.5}},
    {"id":"gain_filter","name":"Gain","enabled":true}]},
  {"id":"scene","name":"S","settings":{"items":[
    {"id":1,"name":"Cam","corvalith_filters":[{"id":"blur_filter","name":"Blur","enabled":true}]},
    {"id":2,"name":"Cam"}]}}],
  "DesktopAudioDevice1":{"id":"pulse_output_capture","name":"Mic","uuid":"ABCDEF0123456789ABCDEF0123456789"}})";

// Flattens what list_filters reports into strings such as "Blur/item" or "Gain/source", so one
// comparison checks order, names and the list each filter comes from. An entry without a scope
// gives its bare name. A failed listing records the error text and returns an empty vector, since
// the test carries on after an EXPECT.
std::vector<std::string> listed(Stage& stage, const SourceTarget& target) {
  std::vector<std::string> out;
  auto list = list_filters(stage, target);
  EXPECT_TRUE(list) << (list ? "" : list.error().text);
  if (list) {
    for (const auto& e : *list) out.push_back(e.name + (e.scope ? "/" + *e.scope : ""));
  }
  return out;
}

// Each edit is aimed at item 1, and the list it lands in is then read from the document. The steps
// build on one another, so later indexes count the filters added earlier.
TEST(FilterEdits, TheOwnListTakesPictureFiltersAndTheSourceKeepsSound) {
  auto stage = stage_of(kCollection);
  const auto item = SourceTarget::scene_item("S", 1);
  // Colour is absent because the own list stands in for Cam's picture filters, while Gain, a sound
  // filter, still comes from Cam.
  EXPECT_EQ(listed(*stage, item), (std::vector<std::string>{"Blur/item", "Gain/source"}));
  EXPECT_EQ(listed(*stage, SourceTarget::scene_item("S", 2)),
            (std::vector<std::string>{"Colour/source", "Gain/source"}));

  // A sound filter added to the item goes to the source; a picture filter to the item.
  ASSERT_TRUE(add_filter(*stage, item, "limiter_filter", "Limit", json::Value()));
  ASSERT_TRUE(add_filter(*stage, item, "sharpness_filter_v2", "Sharp", json::Value()));
  auto doc = document_of(*stage);
  EXPECT_EQ(doc["sources"][0]["filters"].back()["name"], "Limit");
  EXPECT_EQ(doc["sources"][1]["settings"]["items"][0]["corvalith_filters"].back()["name"], "Sharp");
  // Names are compared with everything the item shows: a gain filter would go to Cam, whose list
  // has no "Blur", yet the item's own Blur already takes the name.
  EXPECT_EQ(add_filter(*stage, item, "gain_filter", "Blur", json::Value()).error().text,
            "\"Cam\" already has a filter called \"Blur\".");

  // The source's picture filter isn't seen through an item with its own list.
  EXPECT_EQ(set_filter_enabled(*stage, item, "Colour", false).error().text, "\"Cam\" has no filter called \"Colour\".");
  // Gain is reached through the item but lives on Cam, so the change shows up in Cam's list at
  // index 1, behind Colour.
  ASSERT_TRUE(set_filter_enabled(*stage, item, "Gain", false));
  EXPECT_EQ(document_of(*stage)["sources"][0]["filters"][1]["enabled"], false);

  // Pasted twice: numbered names, new uuids, split between the lists.
  ASSERT_TRUE(paste_filters(*stage, item,
                            {parse(R"({"id":"blur_filter","name":"Blur"})"), parse(R"({"id":"blur_filter","name":"Blur"})"),
                             parse(R"({"id":"gain_filter","name":"Gain"})")}));
  doc = document_of(*stage);
  const auto& own = doc["sources"][1]["settings"]["items"][0]["corvalith_filters"];
  // The own list already holds Blur and Sharp, so the pasted pair starts at index 2. The second
  // copy finds both "Blur" and "Blur 2" taken and becomes "Blur 3".
  EXPECT_EQ(own[2]["name"], "Blur 2");
  EXPECT_EQ(own[3]["name"], "Blur 3");
  EXPECT_EQ(own[3]["uuid"].get<std::string>().size(), 32U);
  EXPECT_EQ(doc["sources"][0]["filters"].back()["name"], "Gain 2");
}

// Both items have a filter called Blur, but only item 1's is of the source's kind. That copy has
// no "enabled" member, which counts as on, so switching off has to write one.
TEST(FilterEdits, ASourcesFilterSwitchCarriesItsItemCopiesAlong) {
  auto stage = stage_of(R"({"sources":[
    {"id":"image_source","name":"Pic","filters":[{"id":"blur_filter","name":"Blur","enabled":true}]},
    {"id":"scene","name":"S","settings":{"items":[
      {"id":1,"name":"Pic","corvalith_filters":[{"id":"blur_filter","name":"Blur"}]},
      {"id":2,"name":"Pic","corvalith_filters":[{"id":"sharpness_filter_v2","name":"Blur"}]}]}}]})");
  const auto before = stage->revision;
  ASSERT_TRUE(set_source_filter_enabled(*stage, "Pic", "Blur", false));
  // One step for the switch on the source itself, one for bringing the item copies into line.
  EXPECT_EQ(stage->revision, before + 2);
  const auto doc = document_of(*stage);
  EXPECT_EQ(doc["sources"][1]["settings"]["items"][0]["corvalith_filters"][0]["enabled"], false);
  EXPECT_FALSE(doc["sources"][1]["settings"]["items"][1]["corvalith_filters"][0].contains("enabled"));  // another kind
  ASSERT_TRUE(set_source_filter_enabled(*stage, "Pic", "Blur", false));
  EXPECT_EQ(stage->revision, before + 3);  // every copy matches already: no second refresh

  auto scoped = set_item_filter_scope(*stage, "S", 2, false);
  ASSERT_TRUE(scoped);
  EXPECT_FALSE(scoped->own_filters);
  // The old sharpness filter doesn't come back: the new own list is filled from Pic, whose only
  // filter is the blur.
  ASSERT_TRUE(set_item_filter_scope(*stage, "S", 2, true));
  const auto copies = document_of(*stage)["sources"][1]["settings"]["items"][1]["corvalith_filters"];
  ASSERT_EQ(copies.size(), 1U);
  EXPECT_EQ(copies[0]["name"], "Blur");
  EXPECT_EQ(copies[0]["uuid"].get<std::string>().size(), 32U);
}

// Takes one compressor through each outcome: no sidechain, a uuid found here, a remapped name and
// a name found nowhere. The bare 3 stands for a damaged list entry.
TEST(FilterEdits, CopiedCompressorsListenOnlyToSourcesHere) {
  auto stage = stage_of(kCollection);
  auto filters = parse(R"([
    {"id":"compressor_filter","name":"C1","settings":{"sidechain_source":" NONE "}},
    {"id":"compressor_filter","name":"C2","settings":{"sidechain_source":"abcdef0123456789abcdef0123456789"}},
    {"id":"compressor_filter","name":"C3","settings":{"sidechain_source":"Old Mic"}},
    {"id":"compressor_filter","name":"C4","settings":{"sidechain_source":"Gone"}},
    3])");
  std::vector<std::string> notes;
  fix_copied_filters(*stage, filters, "Cam 2", [](std::string_view r) -> std::optional<std::string> {
    if (r == "Old Mic") return "New Mic";
    return std::nullopt;
  }, notes);
  EXPECT_EQ(filters[0]["settings"]["sidechain_source"], " NONE ");
  // Matches Mic although the collection writes that uuid in capitals, and the reference keeps its
  // own spelling.
  EXPECT_EQ(filters[1]["settings"]["sidechain_source"], "abcdef0123456789abcdef0123456789");  // the channel's uuid
  EXPECT_EQ(filters[2]["settings"]["sidechain_source"], "New Mic");
  EXPECT_EQ(filters[3]["settings"]["sidechain_source"], "none");
  // Only the sidechain that was cut off earns a note; the remapped one changes silently.
  EXPECT_EQ(notes, (std::vector<std::string>{"The compressor \"C4\" on \"Cam 2\" listened to \"Gone\", which isn't in "
                                             "this collection: its sidechain is set to None."}));
  // Neither compressor came with a uuid, so two different values show that each was given its own.
  EXPECT_NE(filters[0]["uuid"], filters[1]["uuid"]);
  EXPECT_EQ(filters[4], 3);
}

}  // namespace
}  // namespace corvalith::studio
