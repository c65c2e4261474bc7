/*
 * Drives run_scene_edit on small in-memory collections and checks the answer, the document, the
 * history and the view state it leaves. The edit tests reuse one state across many commands, so
 * the order of the cases matters: names and item ids made by one case are used by later ones.
 * Other tests cover picks, which work without a stage, stamps on shortcut commands, and the shapes
 * of the answers for added items.
 */
#include "studio/host/changes/scene_edit_task.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;

// Main shows Red as item 1 and Break is empty. Main's id_counter is 1, so the next item added to
// it gets id 2, which the table below relies on. Red is 64 by 36, the base for the scale checks.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[
    {"name":"Red","id":1,"pos":{"x":0.0,"y":0.0},"align":5,"visible":true}]}},
  {"id":"scene","versioned_id":"scene","name":"Break","settings":{"id_counter":0,"items":[]}}]})";

// Leaves collection_path unset, so edits made on this state are not saved to disk.
StudioState open_state() {
  StudioState s;
  s.stage = testing::stage_of(kCollection);
  return s;
}

// Finds scenes and groups as well as plain sources, since the collection keeps them all in one
// list. The pointer points into doc, so doc has to outlive it; a name that isn't there gives null.
const json::Value* source_named(const json::Value& doc, std::string_view name) {
  for (const auto& s : *member(doc, "sources")) {
    if (name_of(s) == name) return &s;
  }
  return nullptr;
}

// Looks only at the scene's own list, so an item moved into a group is no longer found here. Null
// means that either the scene or the item is missing.
const json::Value* item_of(const json::Value& doc, std::string_view scene, std::int64_t id) {
  const auto* s = source_named(doc, scene);
  if (s == nullptr) return nullptr;
  for (const auto& i : *member(*s, "settings", "items")) {
    if (item_has_id(i, id)) return &i;
  }
  return nullptr;
}

// The cases form one sequence on a single state: Intro is added, refused as a duplicate, then
// removed, and Red becomes Crimson halfway through. Moving, inserting or dropping a case can break
// those after it.
TEST(SceneEditTask, ATableOfCommandsEachCheckedOnTheDocument) {
  auto state = open_state();
  struct Case {
    std::string_view name;
    StudioCommand command;
    std::string_view error;  // empty: succeeds
    // Left empty for the cases that expect an error, where it is not called.
    std::function<void(const json::Value&)> check;
  };
  const std::vector<Case> cases = {
      {"add a scene", command::AddScene{"Intro"}, "",
       [](const json::Value& d) { EXPECT_NE(source_named(d, "Intro"), nullptr); }},
      {"the same scene again", command::AddScene{"Intro"}, "\"Intro\" is taken: pick another name.", {}},
      {"switch on air", command::SwitchScene{"Break"}, "",
       [](const json::Value& d) { EXPECT_EQ(text_or_empty(d, "current_program_scene"), "Break"); }},
      {"switch to nothing", command::SwitchScene{"Nowhere"}, "There's no scene called \"Nowhere\".", {}},
      {"hide the item", command::EditSceneItem{"Main", 1, ItemAction::Hide}, "",
       [](const json::Value& d) { EXPECT_EQ(bool_member(*item_of(d, "Main", 1), "visible"), false); }},
      {"an item that isn't there", command::EditSceneItem{"Main", 9, ItemAction::Hide}, "\"Main\" has no item 9.", {}},
      {"move the item", command::SetItemBox{"Main", 1, 10, 20, 64, 36, true}, "",
       [](const json::Value& d) { EXPECT_EQ(number_of(member(*item_of(d, "Main", 1), "pos", "x")), 10.0); }},
      {"source settings", command::UpdateSourceSettings{"Red", testing::parse(R"({"color":4278255360})")}, "",
       [](const json::Value& d) {
         // Read as unsigned 64-bit because 4278255360 is above the signed 32-bit maximum of
         // 2147483647.
         EXPECT_EQ(member(*source_named(d, "Red"), "settings", "color")->get<std::uint64_t>(), 4278255360U);
       }},
      {"add a filter", command::AddFilter{{"Red", std::nullopt}, "color_filter_v2", "Dim", json::Value::object()}, "",
       [](const json::Value& d) {
         const auto* filters = member(*source_named(d, "Red"), "filters");
         ASSERT_NE(filters, nullptr);
         ASSERT_EQ(filters->size(), 1U);
         EXPECT_EQ(name_of((*filters)[0]), "Dim");
       }},
      {"switch the filter off", command::EditFilter{{"Red", std::nullopt}, "Dim", FilterChange::Disable}, "",
       [](const json::Value& d) {
         EXPECT_EQ(bool_member((*member(*source_named(d, "Red"), "filters"))[0], "enabled"), false);
       }},
      {"rename the source", command::RenameSource{"Red", "Crimson"}, "",
       [](const json::Value& d) {
         EXPECT_EQ(source_named(d, "Red"), nullptr);
         EXPECT_NE(source_named(d, "Crimson"), nullptr);
         // The scene item has to follow the rename too, or it would still refer to a source called
         // Red.
         EXPECT_EQ(name_of(*item_of(d, "Main", 1)), "Crimson");
       }},
      {"remove a scene", command::RemoveScene{"Intro"}, "",
       [](const json::Value& d) { EXPECT_EQ(source_named(d, "Intro"), nullptr); }},
      {"no audio given: nothing looked up", command::SetSourceAudio{"Nowhere", {}}, "", [](const json::Value&) {}},
      {"the audio of a source", [] {
         // One patch covers the unit changes between the command and the document. -100 dB is
         // stored as volume 0, -950 ms becomes -950,000,000 ns, and tracks 1 and 6 set bits 0 and
         // 5 of mixers, 1 + 32 = 33.
         AudioPatch p;
         p.picture = PictureChoice::Main;
         p.volume_db = -100;
         p.muted = true;
         p.sync_ms = -950;
         p.mono = true;
         p.tracks = std::vector<std::uint32_t>{1, 6};
         p.push_to_talk_ms = 300;
         p.monitor = "me_and_stream";
         return StudioCommand(command::SetSourceAudio{"Crimson", p});
       }(), "",
       [](const json::Value& d) {
         const auto& s = *source_named(d, "Crimson");
         EXPECT_EQ(number_of(member(s, "volume")), 0.0);
         EXPECT_EQ(bool_member(s, "muted"), true);
         EXPECT_EQ(member(s, "sync")->get<std::int64_t>(), -950'000'000);
         EXPECT_EQ(member(s, "flags")->get<std::int64_t>(), 2);
         EXPECT_EQ(member(s, "mixers")->get<std::int64_t>(), 33);
         // Only the delay was given, so the push-to-talk switch itself must stay out of the
         // document.
         EXPECT_EQ(member(s, "push-to-talk"), nullptr);
         EXPECT_EQ(member(s, "push-to-talk-delay")->get<std::int64_t>(), 300);
         EXPECT_EQ(member(s, "monitoring_type")->get<std::int64_t>(), 2);
       }},
      {"a vertical mute of its own", [] {
         // Gives Crimson a vertical mute of its own, stored as false. The next case needs that
         // value in place to show that a mute for both mixes changes it to true.
         AudioPatch p;
         p.picture = PictureChoice::Vertical;
         p.muted = false;
         return StudioCommand(command::SetSourceAudio{"Crimson", p});
       }(), "",
       [](const json::Value& d) { EXPECT_EQ(bool_member(*source_named(d, "Crimson"), "corvalith_vertical_muted"), false); }},
      {"a mute for both mixes reaches it", [] {
         AudioPatch p;
         p.muted = true;
         p.mute_both = true;
         return StudioCommand(command::SetSourceAudio{"Crimson", p});
       }(), "",
       [](const json::Value& d) { EXPECT_EQ(bool_member(*source_named(d, "Crimson"), "corvalith_vertical_muted"), true); }},
      {"the audio of a source that isn't there", [] {
         AudioPatch p;
         p.muted = true;
         return StudioCommand(command::SetSourceAudio{"Nowhere", p});
       }(), "There's no source called \"Nowhere\".", {}},
      {"everywhere for an ordinary source", [] {
         AudioPatch p;
         p.global_main = true;
         return StudioCommand(command::SetSourceAudio{"Crimson", p});
       }(), "\"Crimson\" doesn't play everywhere.", {}},
      {"show the source again", command::AddExistingSource{"Main", "Crimson"}, "",
       [](const json::Value& d) { EXPECT_NE(item_of(d, "Main", 2), nullptr); }},
      {"the new item to the bottom", command::MoveItem{"Main", 2, 10000}, "",
       [](const json::Value& d) { EXPECT_TRUE(item_has_id((*member(*source_named(d, "Main"), "settings", "items"))[0], 2)); }},
      {"two boxes at once", command::SetItemBoxes{"Main", {{1, 0, 0, 32, 18}, {2, 100, 50, 64, 36}}, 0, true}, "",
       [](const json::Value& d) {
         EXPECT_EQ(number_of(member(*item_of(d, "Main", 2), "pos", "x")), 100.0);
         // The source is 64 wide and the box 32, so the scale is 32 / 64 = 0.5.
         EXPECT_EQ(number_of(member(*item_of(d, "Main", 1), "scale", "x")), 0.5);
       }},
      {"boxes with an item that isn't there", command::SetItemBoxes{"Main", {{1, 5, 5, 32, 18}, {9, 0, 0, 1, 1}}, 0, false},
       "\"Main\" has no item 9.", {}},
      {"a whole transform", command::SetItemTransform{"Main", 2, [] {
         ItemBox t;
         t.x = 7;
         // A negative scale has to reach the document as it is, without being clamped or made
         // positive.
         t.scale_x = -1;
         t.alignment = 5;
         return t;
       }()}, "",
       [](const json::Value& d) {
         EXPECT_EQ(number_of(member(*item_of(d, "Main", 2), "pos", "x")), 7.0);
         EXPECT_EQ(number_of(member(*item_of(d, "Main", 2), "scale", "x")), -1.0);
       }},
      {"out of no group", command::SetItemGroup{"Main", 1, std::nullopt}, "It isn't in a group.", {}},
      {"both into a new group", command::GroupItems{"Main", "Pair", {1, 2}}, "",
       [](const json::Value& d) {
         // The new group appears among the sources, and item 1 leaves Main's own list.
         EXPECT_NE(source_named(d, "Pair"), nullptr);
         EXPECT_EQ(item_of(d, "Main", 1), nullptr);
       }},
      {"a read of another task", command::VstPlugins{}, "read off the main thread", {}},
      {"a screenshot, which only the host's own task takes", command::ShortcutScreenshot{},
       "That Studio command isn't available in this version yet.", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of the whole document, so a refused command is checked for side effects anywhere in
    // it, not just on the item it named.
    const auto before = document_of(*state.stage);
    // The task takes its command by value and moves from it; the table's entry is const and is
    // copied.
    auto answer = run_scene_edit(state, c.command);
    const auto after = document_of(*state.stage);
    if (c.error.empty()) {
      ASSERT_TRUE(answer) << answer.error();
      c.check(after);
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.error);
      EXPECT_EQ(after, before);
    }
  }
}

// Each pick replaces the last one whole, with the Studio open or not, and is no edit.
TEST(SceneEditTask, APickInThePreviewReplacesTheSelectionFramesAndGuides) {
  struct Case {
    std::string_view name;
    command::SelectItems picked;
    std::optional<PreviewSelection> selection;
    std::optional<std::string> frames;
    bool guides;
  };
  const Case cases[] = {
      {"the primary item once, first", {"Main", 3, {5, 3, 7, 3}, false, true}, PreviewSelection{"Main", {3, 5, 7}},
       std::nullopt, true},
      {"frames of the picked scene", {"Main", 1, {}, true, false}, PreviewSelection{"Main", {1}}, "Main", false},
      {"a scene alone, for its frames", {"Break", std::nullopt, {4}, true, true}, std::nullopt, "Break", false},
      {"nothing picked turns the guides off", {std::nullopt, std::nullopt, {2}, false, true}, std::nullopt,
       std::nullopt, false},
  };
  // One state runs through all four picks, first with a stage and then without one. The expected
  // results are the same in both rounds.
  for (const bool open : {true, false}) {
    StudioState state = open ? open_state() : StudioState{};
    const auto revision = open ? state.stage->revision : 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (open ? " (open)" : " (closed)"));
      auto answer = run_scene_edit(state, c.picked);
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_TRUE(answer->is_null());
      EXPECT_EQ(state.preview_selection, c.selection);
      EXPECT_EQ(state.frames_scene, c.frames);
      EXPECT_EQ(state.selection_guides, c.guides);
    }
    if (open) {
      // A pick leaves the revision alone, so it causes no save and leaves no undo entry.
      EXPECT_EQ(state.stage->revision, revision);
      EXPECT_TRUE(state.history.undo.empty());
    }
  }
}

// Covers the four stamped command types, a stamped type sent without a stamp, and a type that has
// none.
TEST(SceneEditTask, AShortcutsCommandFromBeforeTheStampMovedOnIsStale) {
  StudioShortcutState shortcuts;
  shortcuts.published->store(7);
  struct Case {
    std::string_view name;
    StudioCommand command;
    bool stale;
  };
  const Case cases[] = {
      {"an old push key", command::PushKey{"Mic", false, true, 6}, true},
      {"a push key of now", command::PushKey{"Mic", false, true, 7}, false},
      {"a push key from the page", command::PushKey{"Mic", false, true, std::nullopt}, false},
      {"an old item hold", command::HoldItem{"Main", 1, true, 3}, true},
      {"an old filter hold", command::HoldFilter{"Mic", "Gate", true, 8}, true},
      {"an old mute", command::SetSourceAudio{"Mic", {}, false, 0}, true},
      {"a command that carries no stamp", command::AddScene{"Intro"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stale_shortcut_command(c.command, &shortcuts), c.stale);
    // Without a shortcut state there is nothing to compare with, so even the old stamps pass.
    EXPECT_FALSE(stale_shortcut_command(c.command, nullptr));
  }
}

// Keeps the document after every edit and compares it whole at each step back and forward, so an
// undo that restores only part of an edit is caught.
TEST(SceneEditTask, UndoAndRedoWalkTwentyEditsBackAndForth) {
  auto state = open_state();
  // Index 0 is the document before any edit and index i the one after edit i, 21 in all.
  std::vector<json::Value> documents{document_of(*state.stage)};
  for (int i = 0; i < 20; ++i) {
    // Even steps add a scene; odd steps hide Red at 1, 5, 9 and so on, and show it at 3, 7, 11 and
    // so on. Hiding and showing alternate, so each edit really changes the document and earns its
    // own entry.
    StudioCommand c = i % 2 == 0 ? StudioCommand(command::AddScene{"Scene " + std::to_string(i)})
                                 : StudioCommand(command::EditSceneItem{"Main", 1, i % 4 == 1 ? ItemAction::Hide
                                                                                               : ItemAction::Show});
    ASSERT_TRUE(run_scene_edit(state, c));
    documents.push_back(document_of(*state.stage));
  }
  ASSERT_EQ(state.history.undo.size(), 20U);
  // The last step is i = 19, and 19 % 4 is 3, so it showed the item.
  EXPECT_EQ(state.history.undo.back().label, "Show Red");
  const auto history = run_scene_edit(state, command::History{});
  ASSERT_TRUE(history);
  EXPECT_EQ((*history)["undo"][0], "Show Red");  // the next to undo first
  EXPECT_EQ((*history)["undo"][19], "Add scene Scene 0");
  for (int i = 20; i > 0; --i) {
    auto step = run_scene_edit(state, command::Undo{});
    ASSERT_TRUE(step && (*step)["done"].is_string());
    // Only undoing the first edit leaves nothing more to undo.
    EXPECT_EQ((*step)["undo"].is_null(), i == 1);
    // The step just undone is the one that redo would bring back next.
    EXPECT_EQ((*step)["redo"], (*step)["done"]);
    EXPECT_EQ(document_of(*state.stage), documents[i - 1]) << "after undoing edit " << i;
  }
  // An undo with an empty stack is a success whose done is null, not an error.
  const auto empty = run_scene_edit(state, command::Undo{});  // nothing left
  ASSERT_TRUE(empty);
  EXPECT_TRUE((*empty)["done"].is_null());
  EXPECT_EQ((*empty)["redo"], "Add scene Scene 0");
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE((*run_scene_edit(state, command::Redo{}))["done"].is_string());
    EXPECT_EQ(document_of(*state.stage), documents[i]) << "after redoing edit " << i;
  }
  // Undo, then a new edit: the redo stack is gone.
  ASSERT_TRUE(run_scene_edit(state, command::Undo{}));
  ASSERT_TRUE(run_scene_edit(state, command::AddScene{"Late"}));
  EXPECT_TRUE(state.history.redo.empty());
  // With the redo stack cleared by the new edit, redo answers a null done and no error.
  EXPECT_TRUE((*run_scene_edit(state, command::Redo{}))["done"].is_null());
}

// Covers the two ways an edit can come to nothing: one that is refused and one that succeeds
// without changing the document.
TEST(SceneEditTask, AFailedOrEmptyEditLeavesNoEntry) {
  auto state = open_state();
  ASSERT_FALSE(run_scene_edit(state, command::RemoveScene{"Nowhere"}));
  // Showing an item that is shown already changes nothing.
  ASSERT_TRUE(run_scene_edit(state, command::EditSceneItem{"Main", 1, ItemAction::Show}));
  EXPECT_TRUE(state.history.undo.empty());
}

TEST(SceneEditTask, AClosedStudioAnswersStartTheStudioFirst) {
  // A default state has no stage, which is what the task takes as closed.
  StudioState state;
  auto answer = run_scene_edit(state, command::AddScene{"Intro"});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Start the Studio first.");
}

}  // namespace
}  // namespace corvalith::studio

namespace corvalith::studio {
namespace {

// A new source answers with its item, its settings and whether it was reused; an existing one
// answers with the item alone.
TEST(SceneEditTask, AddedItemsAnswerTheirViewsInTheRoutesShapes) {
  auto state = open_state();
  auto made = run_scene_edit(state, command::AddNewSource{"Break", "color_source", "Blue",
                                                          testing::parse(R"({"color":4294901760})"), false});
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ((*made)["item"]["name"], "Blue");
  EXPECT_EQ((*made)["reused"], false);
  EXPECT_EQ((*made)["settings"]["color"].get<std::uint64_t>(), 4294901760U);
  auto shown = run_scene_edit(state, command::AddExistingSource{"Break", "Red"});
  ASSERT_TRUE(shown) << shown.error();
  // Exactly one key, so nothing beside item may be added to this answer unnoticed.
  ASSERT_EQ(shown->size(), 1U);
  EXPECT_EQ((*shown)["item"]["name"], "Red");
}

}  // namespace
}  // namespace corvalith::studio
