// The edits of the Studio on a collection OBS Studio 29 wrote itself: each leaves the
// document as it should (and as it was when it fails, with its sentence), and every
// source it doesn't touch stays exactly as OBS wrote it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "studio/document/collection_check.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/audio_edits.hpp"
#include "studio/edits/collection_settings.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/filter_edits.hpp"
#include "studio/edits/grouping.hpp"
#include "studio/edits/item_actions.hpp"
#include "studio/edits/paste.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/edits/scene_items.hpp"
#include "studio/edits/scene_list_edits.hpp"
#include "studio/edits/source_edits.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::obs_fixture_text;
using testing::parse;
using testing::text_of;

// Every call parses the fixture afresh, so an edit on one stage can't show up on another. If the
// reading fails, the failure is recorded with its sentence and the caller still gets a stage, on
// an empty object, instead of a null pointer. The canvas of 640 by 360 is the size the fitted item
// is checked against.
std::unique_ptr<Stage> obs_stage() {
  auto doc = read_collection(obs_fixture_text());
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().text);
  return std::make_unique<Stage>(doc ? std::move(*doc) : json::Value::object(), Canvas{640, 360, 30});
}

// The reference points into doc, so doc has to outlive it. A missing source gives one shared null
// value, which is static because a local one would be gone by the time the caller reads it.
const json::Value& source_named(const json::Value& doc, std::string_view name) {
  static const json::Value none;
  const json::Value* s = find_source_in(doc, name);
  return s != nullptr ? *s : none;
}

// Ids belong to a holder and not to the document: the table uses item 2 of "Main" and item 2 of
// "Pair", which are different items. The first item with the id wins, and a missing holder or item
// gives the null value.
const json::Value& item_in(const json::Value& doc, std::string_view scene, std::int64_t id) {
  static const json::Value none;
  const json::Value* items = items_of(source_named(doc, scene));
  if (items == nullptr) return none;
  for (const auto& i : *items) {
    if (item_has_id(i, id)) return i;
  }
  return none;
}

// Names come in document order, bottom item first. Items flagged as backups of grouped ones are
// left out, as they would list a group's children beside the group itself. A holder without items
// gives an empty list.
std::vector<std::string> item_names(const json::Value& doc, std::string_view scene) {
  std::vector<std::string> out;
  if (const json::Value* items = items_of(source_named(doc, scene))) {
    for (const auto& i : *items) {
      if (!i.value("group_item_backup", false)) out.emplace_back(name_of(i));
    }
  }
  return out;
}

using Vs = std::vector<std::string>;

// One row of the table: it names the exact sentence of a failure, or brings a check of the
// document after a success.
struct Case {
  const char* what;
  // Gets a stage of its own, so a row may run several edits to set up the one under test and
  // return only the last result.
  std::function<StageResult<void>(Stage&)> edit;
  const char* error;  // nullptr: succeeds
  // Called only after a success; nullptr leaves just the comparison of the untouched sources.
  std::function<void(const json::Value& after)> check;
  // Names the original lacks, such as "Photo" or "Third", have no effect here, since the
  // comparison walks the original's sources.
  Vs touched;  // sources the edit may change; every other stays as OBS wrote it
};

// Lets an edit that returns a value fit the table's signature: the value goes, the error stays.
template <class R>
StageResult<void> dropped(R r) {
  if (!r) return std::unexpected(r.error());
  return {};
}

// Failing rows are compared with the original too, and their touched list is empty unless the row
// set something up first, so an edit that stops half way through a source shows up as a change.
TEST(SceneEdits, OnTheCollectionObsWrote) {
  // Two expected numbers are worked out by hand. Tracks 1 and 3 are bits 0 and 2 of "mixers", so 1
  // + 4 = 5. A fader at -6 dB is the factor 10^(-6/20), about 0.501, and it is stored as that
  // factor and not in decibels.
  const Case cases[] = {
      {"an item member", [](Stage& s) { return set_item_key(s, "Main", 2, "locked", true); }, nullptr,
       [](const json::Value& d) { EXPECT_EQ(item_in(d, "Main", 2)["locked"], true); }, {"Main"}},
      {"a missing item", [](Stage& s) { return set_item_key(s, "Main", 99, "locked", true); }, "\"Main\" has no item 99.",
       nullptr, {}},
      {"not a scene", [](Stage& s) { return place_item_at(s, "Backdrop", 1, 0, 0); }, "\"Backdrop\" isn't a scene.",
       nullptr, {}},
      {"an item of the group, through the group", [](Stage& s) { return place_item_at(s, "Pair", 2, 5, 6); }, nullptr,
       [](const json::Value& d) { EXPECT_EQ(text_of(item_in(d, "Pair", 2)["pos"]), R"({"x":5.0,"y":6.0})"); },
       {"Pair"}},
      {"renaming everywhere", [](Stage& s) { return rename_source(s, "Picture", "Photo"); }, nullptr,
       [](const json::Value& d) {
         // Items refer to their source by name, so the rename has to reach the items of both
         // scenes, or they would point at a source that is gone.
         EXPECT_EQ(item_names(d, "Main"), (Vs{"Backdrop", "Photo", "Title", "Second", "Pair"}));
         EXPECT_EQ(item_names(d, "Second"), (Vs{"Tint", "Photo"}));
         EXPECT_TRUE(find_source_in(d, "Photo") != nullptr);
       },
       {"Main", "Second", "Picture", "Photo"}},
      {"renaming onto a taken name", [](Stage& s) { return rename_source(s, "Picture", "Backdrop"); },
       "\"Backdrop\" is taken: pick another name.", nullptr, {}},
      {"removing a scene", [](Stage& s) { return remove_scene(s, "Second"); }, nullptr,
       [](const json::Value& d) {
         // "Main" showed "Second" as an item, so that item has to go with the scene. "Tint" isn't
         // listed as touched although "Second" showed it: the group "Pair" still does, so it has
         // to survive.
         EXPECT_EQ(find_source_in(d, "Second"), nullptr);
         EXPECT_EQ(item_names(d, "Main"), (Vs{"Backdrop", "Picture", "Title", "Pair"}));
         EXPECT_EQ(text_of(d["scene_order"]), R"([{"name":"Main"}])");
       },
       {"Main", "Second"}},
      {"the last scene stays", [](Stage& s) {
         (void)remove_scene(s, "Second");
         // Only now is "Main" the last scene. The first removal did succeed, which is why this
         // failing row lists two touched sources.
         return remove_scene(s, "Main");
       },
       "A collection keeps at least one scene.", nullptr, {"Main", "Second"}},
      {"a new scene", [](Stage& s) { return add_scene(s, "Third"); }, nullptr,
       [](const json::Value& d) {
         // A new scene starts with an empty array of items, not a missing one, and goes to the end
         // of the scene list.
         EXPECT_EQ(source_named(d, "Third")["settings"]["items"], json::Value::array());
         EXPECT_EQ(source_named(d, "Third")["uuid"].get<std::string>().size(), 32U);
         EXPECT_EQ(main_scene_list(d), (Vs{"Main", "Second", "Third"}));
       },
       {"Third"}},
      {"a scene name taken by a source", [](Stage& s) { return add_scene(s, "Tint"); },
       "\"Tint\" is taken: pick another name.", nullptr, {}},
      {"a bad name", [](Stage& s) { return add_scene(s, " Spaced"); }, "name: 1 to 100 letters on one line.", nullptr, {}},
      {"tracks", [](Stage& s) { return set_audio_tracks(s, "Backdrop", {1, 3}); }, nullptr,
       [](const json::Value& d) { EXPECT_EQ(source_named(d, "Backdrop")["mixers"], 5); }, {"Backdrop"}},
      {"a track out of range", [](Stage& s) { return set_audio_tracks(s, "Backdrop", {0}); }, "tracks: numbers 1 to 6.",
       nullptr, {}},
      {"a fader in decibels", [](Stage& s) { return set_volume_db(s, "Backdrop", -6); }, nullptr,
       [](const json::Value& d) { EXPECT_EQ(source_named(d, "Backdrop")["volume"], 0.5011872336272722); },
       {"Backdrop"}},
      {"a fader of a source nobody has", [](Stage& s) { return set_volume_db(s, "Nobody", 0); },
       "There's no source called \"Nobody\".", nullptr, {}},
      {"a filter named like one there", [](Stage& s) {
         // The clash is looked for within one source, so the null settings never come into play.
         return add_filter(s, SourceTarget::source("Picture"), "color_filter_v2", "Tone", json::Value());
       },
       "\"Picture\" already has a filter called \"Tone\".", nullptr, {}},
      {"a new filter", [](Stage& s) {
         return add_filter(s, SourceTarget::source("Picture"), "sharpness_filter_v2", "Sharp", parse(R"({"sharpness":0.2})"));
       },
       nullptr,
       [](const json::Value& d) {
         // A new filter goes to the back of the list, starts switched on and keeps its settings as
         // given, with no defaults written in.
         const auto& f = source_named(d, "Picture")["filters"].back();
         EXPECT_EQ(f["name"], "Sharp");
         EXPECT_EQ(f["enabled"], true);
         EXPECT_EQ(text_of(f["settings"]), R"({"sharpness":0.2})");
       },
       {"Picture"}},
      {"a filter switched on", [](Stage& s) { return set_filter_enabled(s, SourceTarget::source("Backdrop"), "Key", true); },
       nullptr, [](const json::Value& d) { EXPECT_EQ(source_named(d, "Backdrop")["filters"][0]["enabled"], true); },
       {"Backdrop"}},
      {"a filter nobody has", [](Stage& s) { return remove_filter(s, SourceTarget::source("Backdrop"), "Blur"); },
       "\"Backdrop\" has no filter called \"Blur\".", nullptr, {}},
      {"a filter moved to the top", [](Stage& s) { return reorder_filter(s, SourceTarget::source("Picture"), "Edges", FilterMove::Top); },
       nullptr,
       [](const json::Value& d) {
         // The top of a filter list is its front, while the front of an item list is the bottom of
         // the stack, as the restacking row below shows.
         EXPECT_EQ(source_named(d, "Picture")["filters"][0]["name"], "Edges");
         EXPECT_EQ(source_named(d, "Picture")["filters"][1]["name"], "Tone");
       },
       {"Picture"}},
      {"grouping two items", [](Stage& s) { return dropped(group_scene_items(s, "Duo", "Main", {3, 2})); }, nullptr,
       [](const json::Value& d) {
         // The group takes the place of its members in the stack. Inside it they keep the scene's
         // order, "Picture" under "Title", although the ids were passed as 3, 2.
         EXPECT_EQ(item_names(d, "Main"), (Vs{"Backdrop", "Duo", "Second", "Pair"}));
         EXPECT_EQ(item_names(d, "Duo"), (Vs{"Picture", "Title"}));
       },
       {"Main", "Duo"}},
      {"grouping nothing", [](Stage& s) { return dropped(group_scene_items(s, "Duo", "Main", {42})); },
       "Pick the sources to group first.", nullptr, {}},
      {"a scene shown in itself", [](Stage& s) { return dropped(show_source_in_scene(s, "Main", "Main")); },
       "A scene can't show itself.", nullptr, {}},
      {"a scene shown in the scene that shows it", [](Stage& s) { return dropped(show_source_in_scene(s, "Second", "Main")); },
       "\"Second\" can't show \"Main\": it is shown inside \"Main\" already.", nullptr, {}},
      {"a source shown again", [](Stage& s) { return dropped(show_source_in_scene(s, "Second", "Backdrop")); }, nullptr,
       [](const json::Value& d) {
         // The new item goes on top and gets id 3, the next one free in "Second".
         EXPECT_EQ(item_names(d, "Second"), (Vs{"Tint", "Picture", "Backdrop"}));
         EXPECT_EQ(item_in(d, "Second", 3)["corvalith_filters"][0]["name"], "Key");  // its picture filter, copied
       },
       {"Second"}},
      {"an item restacked to the bottom", [](Stage& s) { return restack_scene_item(s, "Main", 5, 99); }, nullptr,
       [](const json::Value& d) { EXPECT_EQ(item_names(d, "Main").front(), "Pair"); }, {"Main"}},
      {"Studio Mode on", [](Stage& s) {
         // The switch hands back nothing to test, so the row reports success itself and leaves the
         // verdict to the check.
         set_studio_mode(s, true);
         return StageResult<void>{};
       },
       nullptr,
       [](const json::Value& d) {
         // Before any take the preview is the scene on air. In the literal below, the escape ends
         // after 01 because "O" is no hex digit, so the name is one control character followed by
         // plain text.
         EXPECT_EQ(d["corvalith"]["studio_mode"], "Main");
         EXPECT_EQ(d["corvalith"]["program_on_air"], "\x01On air 1");
         EXPECT_EQ(d["corvalith"]["program_copy"]["items"].size(), 7U);
       },
       {}},
      {"a preview with Studio Mode off", [](Stage& s) { return set_preview_scene(s, "Second"); }, "Studio Mode is off.",
       nullptr, {}},
      {"a program scene nobody has", [](Stage& s) { return switch_program_scene(s, "Nowhere"); },
       "There's no scene called \"Nowhere\".", nullptr, {}},
      {"a take in Studio Mode", [](Stage& s) {
         // The order counts: choosing a preview is refused while Studio Mode is off, as the row
         // above shows. A refusal here is returned at once, so a failed setup isn't mistaken for a
         // failed take.
         set_studio_mode(s, true);
         if (auto r = set_preview_scene(s, "Second"); !r) return r;
         return studio_mode_transition(s, std::nullopt);
       },
       nullptr,
       [](const json::Value& d) {
         // The take swaps the two scenes and freezes a second program copy, hence the number 2. No
         // copy of the previous program is left once it is done.
         EXPECT_EQ(d["current_program_scene"], "Second");
         EXPECT_EQ(d["corvalith"]["studio_mode"], "Main");  // the scene that was on air is the preview now
         EXPECT_EQ(d["corvalith"]["program_on_air"], "\x01On air 2");
         EXPECT_FALSE(d["corvalith"].contains("program_prev"));
       },
       {}},
      {"a scene duplicated with its group", [](Stage& s) { return duplicate_scene(s, "Main", "Main copy"); }, nullptr,
       [](const json::Value& d) {
         // The copy lands right behind its original. The group is copied under a free name, "Pair
         // 2", while the scene "Second" is only shown again, so later edits of "Second" appear in
         // both.
         EXPECT_EQ(main_scene_list(d), (Vs{"Main", "Main copy", "Second"}));
         EXPECT_EQ(item_names(d, "Main copy"), (Vs{"Backdrop", "Picture", "Title", "Second", "Pair 2"}));
         EXPECT_EQ(item_names(d, "Pair 2"), item_names(d, "Pair"));
       },
       {"Main copy", "Pair 2"}},
      {"a group dissolved", [](Stage& s) { return ungroup_item(s, "Main", 5); }, nullptr,
       [](const json::Value& d) {
         // The children take the group's place in the stack, and the group's own source goes
         // because nothing shows it any more. Their positions were relative to the group and have
         // to be carried into the scene, or they would jump.
         EXPECT_EQ(item_names(d, "Main"), (Vs{"Backdrop", "Picture", "Title", "Second", "Tint", "Tint"}));
         EXPECT_EQ(find_source_in(d, "Pair"), nullptr);
         EXPECT_EQ(text_of(item_in(d, "Main", 7)["pos"]), R"({"x":60.0,"y":230.0})");  // where OBS drew it
       },
       {"Main", "Pair"}},
      {"not a group", [](Stage& s) { return ungroup_item(s, "Main", 1); }, "\"Backdrop\" isn't a group.", nullptr, {}},
      {"a copied item pasted", [](Stage& s) {
         // The error is wrapped by hand because every return of the lambda must have the same
         // type.
         auto copy = copy_scene_item(s, "Main", 2);
         if (!copy) return StageResult<void>(std::unexpected(copy.error()));
         return dropped(paste_source(s, "Second", *copy));
       },
       nullptr,
       [](const json::Value& d) {
         // Pasting makes a source of its own, with both filters, instead of showing "Picture" a
         // second time, so editing one leaves the other alone. The item keeps the position it was
         // copied with.
         EXPECT_EQ(item_names(d, "Second"), (Vs{"Tint", "Picture", "Picture 2"}));
         EXPECT_EQ(text_of(item_in(d, "Second", 3)["pos"]), R"({"x":100.5,"y":50.25})");
         EXPECT_EQ(source_named(d, "Picture 2")["filters"].size(), 2U);
       },
       {"Second", "Picture 2"}},
      {"privacy", [](Stage& s) { return set_privacy(s, parse(R"({"hide_apps":["Discord","discord"," Discord "]})")); },
       nullptr,
       [](const json::Value& d) {
         // Names are trimmed and compared without regard to case, so three spellings shrink to the
         // first one. The switch the request didn't mention is written as true.
         EXPECT_EQ(text_of(d["corvalith"]["privacy"]), R"({"hide_apps":["Discord"],"hide_notifications":true})");
       },
       {}},
      {"an item fitted to the canvas", [](Stage& s) { return edit_scene_item(s, "Main", 2, ItemAction::Fit); }, nullptr,
       [](const json::Value& d) {
         // Fitting gives the item a bounding box as large as the canvas that obs_stage sets up.
         const auto& i = item_in(d, "Main", 2);
         EXPECT_EQ(i["bounds_type"], 2);
         EXPECT_EQ(text_of(i["bounds"]), R"({"x":640.0,"y":360.0})");
         EXPECT_EQ(i["crop_left"], 4);  // the crop stays
       },
       {"Main"}},
  };
  // The yardstick goes through the same reading as the stage of each row, so whatever the reading
  // itself changes isn't blamed on an edit.
  const auto original = obs_stage();
  const json::Value before = testing::document_of(*original);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh stage for each row keeps the rows independent of their order.
    auto stage = obs_stage();
    const auto result = c.edit(*stage);
    const json::Value after = testing::document_of(*stage);
    if (c.error != nullptr) {
      // error() may only be read when there is no value, so this has to stop the test rather than
      // carry on; the rows after it don't run then.
      ASSERT_FALSE(result) << "it succeeded";
      EXPECT_EQ(result.error().text, c.error);
    } else {
      ASSERT_TRUE(result) << result.error().text;
      if (c.check) c.check(after);
    }
    // Runs after successes and failures alike. A source an edit removes must be listed as touched,
    // or the lookup below fails; sources an edit adds aren't compared here.
    for (const auto& s : before["sources"]) {
      const auto name = std::string(name_of(s));
      if (std::find(c.touched.begin(), c.touched.end(), name) != c.touched.end()) continue;
      const json::Value* now = find_source_in(after, name);
      ASSERT_NE(now, nullptr) << name;
      EXPECT_TRUE(deep_equal(*now, s)) << name << " changed:\n" << text_of(*now) << "\n" << text_of(s);
    }
  }
}

// A damaged collection has to stay editable: members of an unexpected type must neither stop the
// reading nor be taken at face value. Here the volume is a text, "filters" is an object, one item
// has a number for a name and an id is written as a float.
TEST(SceneEdits, MembersOfTheWrongTypeReadAsTheirDefaults) {
  auto read = read_collection(R"({"sources":[
      {"id":"color_source_v3","name":"Cam","volume":"loud","mixers":-1,"settings":"none","filters":{}},
      {"id":"scene","name":"Main","settings":{"id_counter":"3","items":[{"name":"Cam","id":1},{"name":7,"id":2.0}]}}]})");
  ASSERT_TRUE(read) << read.error().text;
  Stage stage(std::move(*read), Canvas{64, 36, 30});
  EXPECT_TRUE(set_volume_db(stage, "Cam", -6));
  auto added = add_item_to_scene(stage, "Main", testing::document_of(stage)["sources"][0]);
  ASSERT_TRUE(added) << added.error().text;
  // The only id that counts is 1, so the next is 2. Had 2.0 counted, the new item would have got
  // 3.
  EXPECT_EQ(added->id, 2);  // the float id 2.0 and the text counter count for nothing
}

}  // namespace
}  // namespace corvalith::studio
