/*
 * Checks Studio commands by running them through apply_studio_edit on a stage built from a small
 * JSON collection. Results are looked for in three places: the returned answer or error text, the
 * document read back from the stage, and state kept outside the document, such as temporary
 * overrides and web page channels. The first test runs a table of commands on one shared stage,
 * where later rows rely on what earlier rows left behind. The other tests start from stages of
 * their own, and the last one starts the engine for fades and picture checks.
 */
#include "studio/lifecycle/scene_edit_interpreter.hpp"

#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "studio/document/apply_state.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;

// Main shows Red and a group "Pair" holding Blue; Break is empty; Logo names a file
// that isn't on this computer.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36},
   "filters":[{"id":"color_filter_v2","versioned_id":"color_filter_v2","name":"Dim","enabled":true,"settings":{}}]},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":32,"height":18}},
  {"id":"image_source","versioned_id":"image_source","name":"Logo","settings":{"file":"/no/such/folder/logo.png"}},
  {"id":"group","versioned_id":"group","name":"Pair","settings":{"id_counter":1,"items":[
    {"name":"Blue","id":1,"pos":{"x":0.0,"y":0.0},"align":5,"visible":true}]}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":2,"items":[
    {"name":"Red","id":1,"pos":{"x":0.0,"y":0.0},"align":5,"visible":true},
    {"name":"Pair","id":2,"pos":{"x":10.0,"y":10.0},"align":5,"visible":true}]}},
  {"id":"scene","versioned_id":"scene","name":"Break","settings":{"id_counter":0,"items":[]}}]})";

// Scans the sources in document order and returns the first match, or nullptr when no source has
// the name. The pointer leads into doc, so it must not be used after doc is gone. The document
// must have a "sources" member, since its lookup is dereferenced unchecked.
const json::Value* source_named(const json::Value& doc, std::string_view name) {
  for (const auto& s : *member(doc, "sources")) {
    if (name_of(s) == name) return &s;
  }
  return nullptr;
}

// Gives the item names in stored order, where the last one is the topmost item. The scene must
// exist and have settings.items. The names are copied into strings, so the result can outlive the
// document.
std::vector<std::string> item_names(const json::Value& doc, std::string_view scene) {
  std::vector<std::string> out;
  for (const auto& i : *member(*source_named(doc, scene), "settings", "items")) out.emplace_back(name_of(i));
  return out;
}

// Returns a copy, so a later command doesn't change it and the caller has to call again to see new
// state. A failed read gives empty overrides, which makes the .at() lookups in the hold test throw
// instead of passing.
TemporaryOverrides overrides_of(Stage& stage) {
  auto held = stage.overrides.read();
  return held ? **held : TemporaryOverrides{};
}

// The rows share one stage and run top to bottom, so order matters. For example, channel 1 must be
// filled before it is taken off the main picture, and both relinks must come before the second
// missing files list. A new row can change what the rows after it should expect.
TEST(SceneEditInterpreter, CommandsOnGroupsCopiesChannelsAndStudioMode) {
  auto stage = testing::stage_of(kCollection);
  struct Case {
    std::string_view name;
    StudioCommand command;
    std::string_view error;  // empty: succeeds
    // Runs only for rows that expect success, and may be left empty. It gets the command's answer
    // and the document as read after the command.
    std::function<void(const json::Value& answer, const json::Value& document)> check;
  };
  const std::vector<Case> cases = {
      {"ungroup the pair", command::Ungroup{"Main", 2}, "",
       [](const json::Value& a, const json::Value& d) {
         EXPECT_TRUE(a.is_null());
         // The command names item 2 of Main, which is Pair. Its one child, Blue, moves up into the
         // scene, so Red, Pair becomes Red, Blue.
         EXPECT_EQ(item_names(d, "Main"), (std::vector<std::string>{"Red", "Blue"}));
         EXPECT_EQ(source_named(d, "Pair"), nullptr);  // no scene shows it any more
       }},
      {"ungroup an item that isn't a group", command::Ungroup{"Main", 1}, "\"Red\" isn't a group.", {}},
      {"a copy of Red", command::AddSourceCopy{"Main", "Red"}, "",
       [](const json::Value& a, const json::Value& d) {
         // An ASSERT inside a check leaves only this lambda, not the test, so the loop still goes
         // on to the next row. Here it keeps the lines below from reading a name out of something
         // that isn't an object.
         ASSERT_TRUE(a.is_object());
         // The name of the copy is chosen by the command, so the test takes it from the answer and
         // only demands that it differs from "Red".
         const std::string copy(text_or_empty(a, "name"));
         EXPECT_NE(copy, "Red");
         ASSERT_NE(source_named(d, copy), nullptr);
         EXPECT_EQ(item_names(d, "Main").back(), copy);  // the new item on top
         // Read as unsigned 64-bit because 4278190335 is larger than 2147483647, the top of a
         // signed 32-bit integer.
         EXPECT_EQ(member(*source_named(d, copy), "settings", "color")->get<std::uint64_t>(), 4278190335U);
       }},
      {"a copy of nothing", command::AddSourceCopy{"Main", "Nowhere"}, "There's no source called \"Nowhere\".", {}},
      {"a device in channel 1, heard in the main picture only",
       command::SetChannel{1, parse(R"({"kind":"pulse_output_capture","name":"Desk","settings":null})"), true, false,
                           std::nullopt},
       "",
       [](const json::Value& a, const json::Value& d) {
         EXPECT_TRUE(a.is_null());
         // A channel's device is stored under a key of its own at the top of the document, not in
         // "sources". Channel 1 is DesktopAudioDevice1, and channel 3 further down is
         // AuxAudioDevice1.
         const auto* slot = member(d, "DesktopAudioDevice1");
         ASSERT_NE(slot, nullptr);
         EXPECT_EQ(name_of(*slot), "Desk");
         EXPECT_EQ(text_or_empty(*slot, "id"), "pulse_output_capture");
         // The two flags in the command say whether the device is heard in the main and in the
         // vertical picture. This row sent true and false, so "vertical" must be stored as false.
         EXPECT_EQ(bool_member(*member(*slot, "corvalith_everywhere"), "vertical"), false);
       }},
      {"a device without a name", command::SetChannel{2, parse(R"({"kind":"pulse_output_capture"})"), true, true, {}},
       texts::kNotAChannelDevice, {}},
      {"channel 1 off the main picture: on neither, it goes",
       command::SetChannel{1, std::nullopt, false, false, PictureChoice::Main}, "",
       [](const json::Value&, const json::Value& d) { EXPECT_EQ(member(d, "DesktopAudioDevice1"), nullptr); }},
      {"a device in channel 3 on both", command::SetChannel{3, parse(R"({"kind":"pulse_input_capture","name":"Mic"})"),
                                                            true, true, {}},
       "", [](const json::Value&, const json::Value& d) { EXPECT_NE(member(d, "AuxAudioDevice1"), nullptr); }},
      {"channel 3 off the vertical picture keeps it on the main one",
       command::SetChannel{3, std::nullopt, false, false, PictureChoice::Vertical}, "",
       [](const json::Value&, const json::Value& d) {
         // The row before put Mic on both pictures, so taking the vertical one away leaves main
         // and the slot stays. Channel 1 above was on main only, so the same kind of command left
         // it on neither and removed its slot.
         const auto* slot = member(d, "AuxAudioDevice1");
         ASSERT_NE(slot, nullptr);
         EXPECT_EQ(bool_member(*member(*slot, "corvalith_everywhere"), "main"), true);
       }},
      {"channel 3 emptied", command::SetChannel{3, std::nullopt, false, false, std::nullopt}, "",
       [](const json::Value&, const json::Value& d) { EXPECT_EQ(member(d, "AuxAudioDevice1"), nullptr); }},
      {"swap while Studio Mode is off", command::SwapScenes{}, "Studio Mode is off.", {}},
      {"one Studio Mode option; the others keep theirs", command::SetStudioModeOptions{false, {}, true, {}}, "",
       [](const json::Value& a, const json::Value& d) {
         EXPECT_TRUE(a.is_null());
         const auto* options = member(d, "corvalith", "studio_options");
         ASSERT_NE(options, nullptr);
         // The command sent values for the first and third options only. The collection stores no
         // options, so the true in second place and the false in fourth are the values that held
         // before the command.
         EXPECT_EQ(studio_options_from_json(options), (StudioOptions{false, true, true, false}));
       }},
      {"the file that isn't here", command::MissingFiles{}, "",
       [](const json::Value& a, const json::Value&) {
         ASSERT_TRUE(a.is_array());
         // The size is asserted before a[0] is read. A source's own entry has a null parent,
         // unlike the filter entry in the later list.
         ASSERT_EQ(a.size(), 1U);
         EXPECT_EQ(a[0], parse(R"({"source":"Logo","parent":null,"kind":"image_source","key":"file","label":"Image",
                                   "path":"/no/such/folder/logo.png"})"));
       }},
      // Listed entries come back with the new place; a filter's entry names its source as the parent.
      {"the missing file pointed elsewhere",
       command::RelinkFile{"/no/such/folder/logo.png", "/media/logo.png", {"Logo", std::nullopt, "image_source", "file"}},
       "",
       [](const json::Value& a, const json::Value& d) {
         EXPECT_TRUE(a.is_null());
         // The new path is stored even though no file is there: the later missing files row lists
         // this same path again.
         EXPECT_EQ(text_member(*member(*source_named(d, "Logo"), "settings"), "file"), "/media/logo.png");
       }},
      {"a filter's file, reached through its source",
       command::RelinkFile{"/old/mask.png", "/media/mask.png", {"Dim", std::string("Red"), "color_filter_v2", "image_path"}},
       "",
       [](const json::Value&, const json::Value& d) {
         // Dim starts with empty settings, so this relink adds image_path instead of replacing a
         // value. The old path in the command therefore doesn't have to match anything stored.
         const auto& dim = (*member(*source_named(d, "Red"), "filters"))[0];
         EXPECT_EQ(text_member(*member(dim, "settings"), "image_path"), "/media/mask.png");
         // "Dim" names a filter, so the relink must not leave a source of that name in the
         // document.
         EXPECT_EQ(source_named(d, "Dim"), nullptr);
       }},
      {"a source that isn't there",
       command::RelinkFile{"/a.png", "/b.png", {"Nowhere", std::nullopt, "image_source", "file"}},
       "There's no source called \"Nowhere\".", {}},
      {"the new places, still not here", command::MissingFiles{}, "",
       [](const json::Value& a, const json::Value&) {
         // The whole array is compared, so the order of the entries counts as well. Red was copied
         // earlier in the table, yet Dim appears once with Red as its parent, so the relink
         // reached the filter on Red and not one on the copy.
         EXPECT_EQ(a, parse(R"([{"source":"Dim","parent":"Red","kind":"color_filter_v2","key":"image_path",
                                  "label":"Image","path":"/media/mask.png"},
                                 {"source":"Logo","parent":null,"kind":"image_source","key":"file","label":"Image",
                                  "path":"/media/logo.png"}])"));
       }},
      {"a push key of a source without the mode", command::PushKey{"Red", false, true, std::nullopt}, "",
       [](const json::Value& a, const json::Value&) { EXPECT_EQ(a, json::Value(false)); }},
      {"push-to-talk on", command::SetSourceAudio{"Red", [] {
         // Only push_to_talk is set in the patch. The two push key rows that follow depend on this
         // one having turned the mode on for Red.
         AudioPatch p;
         p.push_to_talk = true;
         return p;
       }()}, "", {}},
      {"its key goes down", command::PushKey{"Red", false, true, std::nullopt}, "",
       [](const json::Value& a, const json::Value& d) {
         // The same command answered false before push-to-talk was turned on, so the answer tells
         // whether the key had a mode to act on. The push-to-mute key in the next row still gets
         // false, because that mode was never set.
         EXPECT_EQ(a, json::Value(true));
         EXPECT_EQ(member(*source_named(d, "Red"), "muted"), nullptr);  // the mix holds it, not the document
       }},
      {"its push-to-mute key", command::PushKey{"Red", true, true, std::nullopt}, "",
       [](const json::Value& a, const json::Value&) { EXPECT_EQ(a, json::Value(false)); }},
      {"a key of no source", command::PushKey{"Nowhere", false, false, std::nullopt},
       "There's no source called \"Nowhere\".", {}},
      {"privacy before any is set", command::Privacy{}, "",
       [](const json::Value& a, const json::Value&) {
         // With nothing stored, the answer falls back to hiding notifications and listing no apps.
         // "supported" is added to the answer: the read-back row has it too, though SetPrivacy
         // didn't send it.
         EXPECT_EQ(a, parse(R"({"hide_notifications":true,"hide_apps":[],"supported":false})"));
       }},
      {"privacy stored", command::SetPrivacy{parse(R"({"hide_notifications":false,"hide_apps":["Mail"]})")}, "", {}},
      {"privacy read back", command::Privacy{}, "",
       [](const json::Value& a, const json::Value&) {
         EXPECT_EQ(a, parse(R"({"hide_notifications":false,"hide_apps":["Mail"],"supported":false})"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the command so that a refused one can be shown to have left the document
    // exactly as it was.
    const auto before = document_of(*stage);
    auto answer = apply_studio_edit(*stage, c.command);
    if (c.error.empty()) {
      // Unlike an ASSERT inside a check, this one ends the whole test, so later rows don't run on
      // a stage that lacks this row's change.
      ASSERT_TRUE(answer) << answer.error();
      // The document passed here is a temporary that lives until the call returns, so pointers a
      // check takes into it stay valid inside the check.
      if (c.check) c.check(*answer, document_of(*stage));
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.error);
      EXPECT_EQ(document_of(*stage), before);
    }
  }
}

TEST(SceneEditInterpreter, HeldItemsAndFiltersChangeTheEngineOnlyAndComeBack) {
  auto stage = testing::stage_of(kCollection);
  const auto before = document_of(*stage);
  ASSERT_TRUE(apply_studio_edit(*stage, command::HoldItem{"Main", 1, false, std::nullopt}));
  ASSERT_TRUE(apply_studio_edit(*stage, command::HoldFilter{"Red", "Dim", false, std::nullopt}));
  auto held = overrides_of(*stage);
  EXPECT_EQ(held.item_visibility.at({"Main", 1}), false);
  EXPECT_EQ(held.filter_states.at({"Red", "Dim"}), false);
  EXPECT_EQ(document_of(*stage), before);  // nothing of it is saved

  // A hold command without a value lifts the hold. The entry must disappear from the overrides,
  // not stay behind as "visible" or "enabled".
  ASSERT_TRUE(apply_studio_edit(*stage, command::HoldItem{"Main", 1, std::nullopt, std::nullopt}));
  ASSERT_TRUE(apply_studio_edit(*stage, command::HoldFilter{"Red", "Dim", std::nullopt, std::nullopt}));
  held = overrides_of(*stage);
  EXPECT_TRUE(held.item_visibility.empty());
  EXPECT_TRUE(held.filter_states.empty());

  EXPECT_EQ(apply_studio_edit(*stage, command::HoldFilter{"Red", "Bright", true, std::nullopt}).error(),
            "\"Red\" has no filter called \"Bright\".");
  // Main has only items 1 and 2, so holding item 9 must be refused.
  EXPECT_FALSE(apply_studio_edit(*stage, command::HoldItem{"Main", 9, true, std::nullopt}));
}

TEST(SceneEditInterpreter, StudioModeSwapTakesThePreviewAndTheVerticalCanvasStops) {
  auto stage = testing::stage_of(kCollection);
  ASSERT_TRUE(apply_studio_edit(*stage, command::SetStudioMode{true}));
  // Studio Mode has to be on before this, as a swap without it is refused. Main is on air and
  // Break in the preview, so the swap must make Break the program scene.
  ASSERT_TRUE(apply_studio_edit(*stage, command::SetPreviewScene{"Break"}));
  auto swapped = apply_studio_edit(*stage, command::SwapScenes{});
  ASSERT_TRUE(swapped) << swapped.error();
  EXPECT_TRUE(swapped->is_null());
  EXPECT_EQ(text_or_empty(document_of(*stage), "current_program_scene"), "Break");

  // The collection has no scene called "Tall", and starting the vertical canvas with that name
  // still succeeds.
  ASSERT_TRUE(apply_studio_edit(*stage, command::StartVertical{"Tall"}));
  EXPECT_FALSE((*apply_studio_edit(*stage, command::ScenesState{}))["vertical"].is_null());
  auto stopped = apply_studio_edit(*stage, command::StopVertical{});
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped->is_null());
  EXPECT_TRUE((*apply_studio_edit(*stage, command::ScenesState{}))["vertical"].is_null());
  EXPECT_TRUE(apply_studio_edit(*stage, command::StopVertical{}));  // already off: still fine
}

TEST(SceneEditInterpreter, AnOpenWebPageIsReloadedStoppedOrRefusesAClick) {
  auto stage = testing::stage_of(kCollection);
  // Shared between the test and the feeder, so the test can read what a page's worker would have
  // been sent.
  auto channel = std::make_shared<WebPageChannel>();
  {
    // The page is registered directly on the stage and has no source in the document. The inner
    // block ends this write access before the commands below need the pages.
    auto pages = stage->applied->web_pages.write();
    ASSERT_TRUE(pages);
    auto feeder = std::make_unique<WebPageFeeder>();
    feeder->settings = parse(R"({"url":"https://example.com/","width":640,"height":360,"fps":30})");
    feeder->commands = channel;
    (**pages)["Page"] = std::move(feeder);
  }
  ASSERT_TRUE(apply_studio_edit(*stage, command::WebSourceAction{"Page", command::kWebReload}));
  // The deadline is the present moment, so this picks up a message already waiting and doesn't
  // wait for one. The reload must therefore have been sent by the time the command returned.
  const auto told = channel->receive_until(std::chrono::steady_clock::now());
  ASSERT_TRUE(told.config);
  EXPECT_TRUE(told.config->reload);
  EXPECT_EQ(told.config->address, "https://example.com/");
  EXPECT_EQ(told.config->width, 640U);

  ASSERT_TRUE(apply_studio_edit(*stage, command::WebSourceAction{"Page", command::kWebStop}));
  EXPECT_FALSE(channel->receive_until(std::chrono::steady_clock::now()).config);  // nothing sent
  EXPECT_EQ(apply_studio_edit(*stage, command::WebSourceAction{"Page", command::kWebInteract}).error(),
            "Clicking into a web page works on a Mac for now.");
  // Red is a source in the document but has no entry among the open pages, which is what the
  // command goes by.
  EXPECT_EQ(apply_studio_edit(*stage, command::WebSourceAction{"Red", command::kWebReload}).error(),
            "\"Red\" isn't a web page here.");
  // A page whose worker has ended still answers the reload.
  channel->close();
  EXPECT_TRUE(apply_studio_edit(*stage, command::WebSourceAction{"Page", command::kWebReload}));
}

// L0 (on air) shows L1, which shows L2, and so on to L9; L1 also shows L0 again.
std::string nested_collection() {
  std::string sources;
  for (int i = 0; i <= 9; ++i) {
    std::string items;
    if (i < 9) items = R"({"name":"L)" + std::to_string(i + 1) + R"(","id":1,"visible":true})";
    // These extra items begin with a comma because they follow the L2 item written by the line
    // above. L1 ends up with three: L2, L0 again, and Hidden, which isn't visible.
    if (i == 1) items += R"(,{"name":"L0","id":2,"visible":true},{"name":"Hidden","id":3,"visible":false})";
    if (!sources.empty()) sources += ",";
    sources += R"({"id":"scene","versioned_id":"scene","name":"L)" + std::to_string(i) +
               R"(","settings":{"id_counter":3,"items":[)" + items + "]}}";
  }
  sources += R"(,{"id":"scene","versioned_id":"scene","name":"Hidden","settings":{"id_counter":0,"items":[]}})";
  return R"({"current_program_scene":"L0","current_scene":"L0","sources":[)" + sources + "]}";
}

TEST(SceneEditInterpreter, TheSnapshotListsEachShownSceneOnceToEightLevels) {
  auto stage = testing::stage_of(nested_collection());
  auto snapshot = apply_studio_edit(*stage, command::StudioSnapshot{});
  ASSERT_TRUE(snapshot) << snapshot.error();
  // The snapshot's scenes part must equal what ScenesState answers by itself, so the two can't
  // drift apart.
  EXPECT_EQ((*snapshot)["scenes"], *apply_studio_edit(*stage, command::ScenesState{}));
  EXPECT_TRUE((*snapshot)["audio"].is_array());
  const auto& items = (*snapshot)["items"];
  // L0 counts as depth 0, so L8 at depth 8 is the last one listed. L1 leads back to L0, so the
  // walk must also end on a loop.
  for (int i = 0; i <= 8; ++i) EXPECT_TRUE(items.contains("L" + std::to_string(i))) << i;
  EXPECT_FALSE(items.contains("L9"));      // depth 9
  EXPECT_FALSE(items.contains("Hidden"));  // shown by a hidden item only
  // The list for L1 keeps its hidden item and the repeated L0. Being hidden stops the walk from
  // entering a scene, not the item from being listed.
  EXPECT_EQ(items["L1"].size(), 3U);

  auto empty = testing::stage_of(R"({"sources":[]})");
  auto bare = apply_studio_edit(*empty, command::StudioSnapshot{});
  ASSERT_TRUE(bare);
  // Without any scene the snapshot still succeeds, with null for audio but an empty object, not
  // null, for items.
  EXPECT_TRUE((*bare)["audio"].is_null());
  EXPECT_EQ((*bare)["items"], json::Value::object());
}

TEST(SceneEditInterpreter, OnARunningEngineTheFadeAndThePictureChecksAnswer) {
  auto stage = testing::stage_of(R"({"current_program_scene":"Main","current_scene":"Main","sources":[
    {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
    {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Red","id":1,"align":5}]}},
    {"id":"scene","versioned_id":"scene","name":"Break","settings":{"id_counter":0,"items":[]}}]})",
                                 Canvas{64, 36, 30});
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  ASSERT_TRUE(apply_studio_edit(*stage, command::SwitchScene{"Break"}));  // the engine knows what is on air
  // The command takes no target state and flips the current one: the first call answers true and
  // the second false.
  EXPECT_EQ(apply_studio_edit(*stage, command::FadeToBlack{}), EditAnswer(json::Value{{"black", true}}));
  EXPECT_EQ((*apply_studio_edit(*stage, command::ScenesState{}))["black"], true);
  const auto back = apply_studio_edit(*stage, command::FadeToBlack{});
  EXPECT_EQ(back, EditAnswer(json::Value{{"black", false}})) << (back ? json::value_to_text(*back) : back.error());

  // A flat red picture: some brightness, no spread.
  json::Value checked;
  // The engine may not have drawn the source yet: ask again for up to a few seconds.
  for (int tries = 0; tries < 100 && !checked.contains("Red"); ++tries) {
    // The first try doesn't wait. The other 99 sleep 30 ms each, so the loop sleeps for about 3
    // seconds at most.
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // A source without a picture yet is left out of a successful answer, which is why the loop
    // looks for the key "Red". Main is off air since the switch to Break, so the check doesn't
    // depend on Red being in the program picture.
    auto answer = apply_studio_edit(*stage, command::CheckPictures{{"Red"}});
    ASSERT_TRUE(answer) << answer.error();
    checked = *answer;
  }
  ASSERT_TRUE(checked.contains("Red")) << json::value_to_text(checked);
  EXPECT_GT(checked["Red"]["luma"].get<int>(), 40);
  EXPECT_EQ(checked["Red"]["spread"].get<int>(), 0);
  EXPECT_TRUE(checked["Red"]["sig"].is_number_unsigned());
  // One unknown name refuses the whole request, even though Red alone has just been answered.
  EXPECT_EQ(apply_studio_edit(*stage, command::CheckPictures{{"Red", "Nowhere"}}).error(),
            "There's no source called \"Nowhere\".");
}

}  // namespace
}  // namespace corvalith::studio
