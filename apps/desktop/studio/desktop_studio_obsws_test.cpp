// obs-websocket-js drives the desktop's Studio host on a real GTK main loop
// under an Xvfb of the test's own: the scene list and the program scene answer
// from the open Studio, a program switch reaches the Studio, and the server's
// event task sees it in the Studio's state and sends CurrentProgramSceneChanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/json/json.hpp"
#include "base/text/base64.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "engine/remote_control/obsws_settings_ops.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/testing/peers.hpp"
#include "server/obsws/obsws_server.hpp"
#include "server/testing/peers.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

// Two scenes, "Opening" on air.
constexpr std::string_view kCollection =
    R"({"current_program_scene":"Opening","current_scene":"Opening","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"width":320,"height":180}},)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Plain","settings":{"width":320,"height":180}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Opening","settings":{"id_counter":2,"items":[{"name":"Fill","id":1},{"name":"Plain","id":2}]}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Second act","settings":{"id_counter":0,"items":[]}}]})";

// Base of the obs-websocket tests. A test hands drive a stored collection and a list of requests,
// and gets back the JSON that the client script printed. Everything the desktop side needs is made
// and ended within that one call, while the engine comes from EngineTest and lives until TearDown.
class DesktopStudioObsws : public engine::testing::EngineTest {
 protected:
  void TearDown() override {
    // The guard covers a set-up that left no engine behind.
    if (engine_) engine::engine_shutdown(*engine_);
  }

  // Opens `collection` (with `profile`, when given) in a desktop Studio on a GTK
  // loop under an Xvfb of its own, runs obsws_js.js with `opts` (url and password
  // added) against the server and gives what it printed.
  json::Value drive(std::string_view collection, json::Value opts, std::string_view profile = {}) {
    const std::string modules = server::testing::node_modules();
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // The null returned below makes the caller's is_object assertion stop the test instead.
    EXPECT_FALSE(modules.empty());
    testing::GtkOnXvfb gtk;
    EXPECT_TRUE(gtk.ready());
    if (modules.empty() || !gtk.ready()) return nullptr;

    store::testing::TempFolder data;
    // The stored files go in before the Studio exists, so that it finds them when it opens. They
    // carry the name "untitled", the entry that the default library below is expected to point at.
    testing::write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", collection);
    if (!profile.empty()) testing::write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled", profile);
    store::save_studio_library(data.path(), store::default_library());
    // Saves go through a worker, so this waits up to five seconds for them to finish. Opening
    // sooner could find the library not yet written.
    EXPECT_TRUE(store::wait_for_saves(5s));

    auto loop = std::make_shared<GtkWindowLoop>();
    auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
    engine::set_studio_host(*engine_, host);

    // A port that is free now, so the test doesn't collide with another obs-websocket server on
    // this computer.
    const auto port = golive::testing::free_port();
    // Enabling the server yields its password. The outer level says whether the task gave a result
    // and the inner one whether the settings were taken, hence the double dereference further
    // down.
    auto made = run(engine::update_obsws_settings(*engine_, {.enabled = true, .port = port}));
    EXPECT_TRUE(made && *made);
    if (!made || !*made) return nullptr;
    // opts was taken by value, so the address and password added here don't reach the caller's
    // object.
    opts["url"] = "ws://127.0.0.1:" + std::to_string(port);
    opts["password"] = **made;
    // Started after the settings are in place, because those decide whether the server listens and
    // on which port.
    server::start_obsws_server(engine_);

    json::Value seen;
    testing::run_beside_gtk_main(*loop, [&] {
      auto opened = run(host->ensure_open());
      if (!opened || !opened->open) {
        // A plain string instead of an object: the caller's is_object assertion fails and prints
        // this sentence.
        seen = "the Studio didn't open";
        return;
      }
      // The client must not connect before the port is open, so the listener is awaited first.
      run(server::wait_for_obsws_listener(engine_));
      if (opts["mode"] == "items-vs-obs") {
        // Against OBS Studio: one line per difference, then a summary; all of them kept.
        const auto out = server::testing::run_command(
            "/usr/bin/python3 '" + server::testing::node_script("obsws_shapes.py") + "' --items " +
            std::to_string(port) + " '" + opts["password"].get<std::string>() + "'");
        json::Value lines = json::Value::array();
        std::size_t at = 0;
        while (at < out.output.size()) {
          // find gives npos when no newline is left, and min turns that into the end of the text,
          // so a last line without a newline is read too. For "a\nbc" the ends are 1 and 4; then
          // at becomes 5, past the size of 4, and the loop stops.
          const auto end = std::min(out.output.find('\n', at), out.output.size());
          auto line = json::parse_value(out.output.substr(at, end - at));
          // Lines that aren't JSON are dropped here, but the raw output is kept below for the
          // failure message.
          if (line) lines.push_back(std::move(*line));
          at = end + 1;
        }
        seen = json::Value{{"status", out.status}, {"lines", std::move(lines)}, {"output", out.output}};
      } else {
        // The options travel as one shell argument in single quotes. JSON doesn't escape an
        // apostrophe, so the requests that a test passes must not contain one.
        const auto out = server::testing::run_command("NODE_PATH='" + modules + "' node '" +
                                                      server::testing::node_script("obsws_js.js") + "' '" +
                                                      json::value_to_text(opts) + "'");
        auto parsed = json::parse_value(out.output);
        // Output that isn't JSON, such as a script's error message, is kept as a string, so the
        // caller's failed assertion shows it.
        seen = parsed ? *parsed : json::Value(out.output);
      }
      (void)run(host->close());
    });
    // The host was closed inside the body, while the loop was still running; only then does the
    // loop end.
    loop->end();
    return seen;
  }
};

// The script reads the program scene, lists the scenes, switches to the named one and keeps the
// event it receives. The test compares the state before and after with that event.
TEST_F(DesktopStudioObsws, SceneRequestsAndEventsAnswerFromTheOpenStudio) {
  const auto seen = drive(kCollection, {{"mode", "scenes"}, {"scene", "Second act"}});
  ASSERT_TRUE(seen.is_object()) << json::value_to_text(seen);
  const auto uuid = [](std::string_view name) { return engine::uuid_from_name(name); };
  EXPECT_EQ(seen["before"]["sceneName"], "Opening") << json::value_to_text(seen);
  EXPECT_EQ(seen["list"]["currentProgramSceneName"], "Opening");
  // Studio mode is off in this collection, so there is no preview scene and the member is null.
  EXPECT_EQ(seen["list"]["currentPreviewSceneName"], nullptr);
  ASSERT_EQ(seen["list"]["scenes"].size(), 2U);
  // The whole event is compared, so an extra member would fail. The scene's uuid is derived from
  // its name, which lets the test compute it without asking the server.
  EXPECT_EQ(seen["event"], json::Value({{"sceneName", "Second act"}, {"sceneUuid", uuid("Second act")}}));
  EXPECT_EQ(seen["after"]["sceneName"], "Second act");
  // 600 is the protocol's code for a resource that wasn't found.
  EXPECT_EQ(seen["missing"]["code"], 600);
}

// "Opening" stores Fill (1), Card (2), Fill (3) and the group Box (4) holding
// Card (5), bottom first; "Second act" is empty.
constexpr std::string_view kItems =
    R"({"current_program_scene":"Opening","current_scene":"Opening","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"width":320,"height":180}},)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Card","settings":{"width":200,"height":100}},)"
    R"({"id":"group","versioned_id":"group","name":"Box","settings":{"id_counter":5,"items":[{"name":"Card","id":5}]}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Opening","settings":{"id_counter":5,"items":[)"
    R"({"name":"Fill","id":1},{"name":"Card","id":2},{"name":"Fill","id":3},{"name":"Box","id":4}]}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Second act","settings":{"id_counter":0,"items":[]}}]})";

// Sends one long list of requests to a single open Studio and then checks the answers by their
// position. Later requests rely on the edits of earlier ones, so their order is part of the test.
TEST_F(DesktopStudioObsws, SceneItemRequestsReadAndEditTheOpenStudiosItems) {
  struct Call { std::string type, data; };
  const std::string opening = R"("sceneName":"Opening")";
  const std::string second = R"("sceneName":"Second act")";
  // Puts the scene member in front of the rest: opening with "sceneItemId":5 becomes
  // {"sceneName":"Opening","sceneItemId":5}.
  const auto in = [](const std::string& scene, std::string_view rest) { return "{" + scene + "," + std::string(rest) + "}"; };
  // The position of a request is its key: the numbers in wants and each r[...] below count from 0
  // in this list. A request added in the middle shifts all that follow, so those numbers must move
  // with it.
  const std::vector<Call> calls{
      {"GetSceneItemList", "{" + opening + "}"},
      {"GetSceneItemId", in(opening, R"("sourceName":"Fill")")},
      {"GetSceneItemId", in(opening, R"("sourceName":"Fill","searchOffset":-1)")},
      {"GetSceneItemId", in(opening, R"("sourceName":"Fill","searchOffset":2)")},
      {"GetSceneItemId", in(opening, R"("sourceName":"Card","searchOffset":1)")},
      {"GetSceneItemId", in(opening, R"("sourceName":"Card","searchOffset":-2)")},
      {"GetSceneItemIndex", in(opening, R"("sceneItemId":5)")},
      {"SetSceneItemEnabled", in(opening, R"("sceneItemId":5,"sceneItemEnabled":false)")},
      {"GetSceneItemEnabled", in(opening, R"("sceneItemId":5)")},
      {"SetSceneItemLocked", in(opening, R"("sceneItemId":3,"sceneItemLocked":true)")},
      {"GetSceneItemLocked", in(opening, R"("sceneItemId":3)")},
      {"SetSceneItemTransform", in(opening, R"("sceneItemId":2,"sceneItemTransform":{"positionX":40,"scaleY":2,"boundsType":"OBS_BOUNDS_STRETCH"})")},
      {"SetSceneItemTransform", in(opening, R"("sceneItemId":2,"sceneItemTransform":{"positionX":-5,"scaleX":0})")},
      {"GetSceneItemTransform", in(opening, R"("sceneItemId":2)")},
      {"SetSceneItemIndex", in(opening, R"("sceneItemId":1,"sceneItemIndex":4)")},
      {"SetSceneItemIndex", in(opening, R"("sceneItemId":1,"sceneItemIndex":3)")},
      {"GetSceneItemIndex", in(opening, R"("sceneItemId":1)")},
      {"CreateSceneItem", in(second, R"("sourceName":"Fill","sceneItemEnabled":false)")},
      {"DuplicateSceneItem", in(opening, R"("sceneItemId":2,"destinationSceneName":"Second act")")},
      {"GetSceneItemList", "{" + second + "}"},
      {"DuplicateSceneItem", in(opening, R"("sceneItemId":2,"destinationSceneName":null)")},
      {"RemoveSceneItem", in(opening, R"("sceneItemId":3)")},
      {"GetSceneItemEnabled", in(opening, R"("sceneItemId":3)")},
      {"GetSceneItemEnabled", in(opening, R"("sceneItemId":3.5)")},
      {"GetSceneItemList", "{}"},
      {"GetSceneItemTransform", in(second, R"("sceneItemId":2)")},
      {"GetSceneItemId", in(opening, R"("sourceUuid":")" + engine::uuid_from_name("Card") + R"(")")},
      {"GetSceneItemId", in(opening, R"("sourceUuid":"nope")")},
      {"GetSceneItemList", R"({"sceneName":"Box"})"},
      {"GetSceneItemList", R"({"sceneUuid":")" + engine::uuid_from_name("Second act") + R"("})"},
  };
  json::Value list = json::Value::array();
  // The data is written as text above and parsed here, so what the client receives is real JSON
  // and not a string.
  for (const auto& c : calls) list.push_back(json::Value{{"type", c.type}, {"data", json::parse_value(c.data).value()}});
  const auto seen = drive(kItems, {{"mode", "calls"}, {"calls", list}});
  // The count is checked before anything is indexed. One answer fewer would also pair later
  // answers with the wrong requests.
  ASSERT_TRUE(seen.is_object() && seen["results"].size() == calls.size()) << json::value_to_text(seen);
  const auto& r = seen["results"];
  const auto text = [&](std::size_t k) { return json::value_to_text(r[k]); };
  const auto uuid = [](std::string_view name) { return engine::uuid_from_name(name); };

  // Top first: the group, then the items below it, the last one at index 0.
  const auto& items = r[0]["data"]["sceneItems"];
  // Four and not five: the Card inside the group Box isn't listed among the scene's own items.
  ASSERT_EQ(items.size(), 4U) << text(0);
  // Comparing the text pins the exact set of members. Indexes count from the bottom while the list
  // starts at the top, so the first of four items has index 3.
  EXPECT_EQ(json::value_to_text(items[0]),
            R"({"inputKind":"group","isGroup":true,"sceneItemEnabled":true,"sceneItemId":4,"sceneItemIndex":3,)"
            R"("sceneItemLocked":false,"sourceName":"Box","sourceType":"OBS_SOURCE_TYPE_SCENE","sourceUuid":")" +
                uuid("Box") + R"("})");
  EXPECT_EQ(items[3]["sceneItemId"], 1);
  EXPECT_EQ(items[3]["sceneItemIndex"], 0);
  EXPECT_EQ(items[3]["sourceType"], "OBS_SOURCE_TYPE_INPUT");

  struct Want { std::size_t at; std::string_view result; };
  // Fill is stored as items 1 and 3. No offset gives 1, offset -1 gives the last one, 3, and
  // offset 2 skips both and finds nothing. For Card, offset 1 skips item 2 and reaches item 5
  // inside the group. That item can be hidden by its id (7, 8) but has no index in the scene (6).
  // With four items the highest index is 3, so 4 is refused (14) and 3 is taken (15).
  const Want wants[] = {
      {1, R"({"code":100,"data":{"sceneItemId":1}})"},
      {2, R"({"code":100,"data":{"sceneItemId":3}})"},
      {3, R"({"code":600,"comment":"No scene items were found in the specified scene by that name."})"},
      {4, R"({"code":100,"data":{"sceneItemId":5}})"},
      {5, R"({"code":402,"comment":"`searchOffset` must be -1 or more."})"},
      {6, R"({"code":600,"comment":"No scene item was found by that id."})"},
      {7, R"({"code":100})"},
      {8, R"({"code":100,"data":{"sceneItemEnabled":false}})"},
      {9, R"({"code":100})"},
      {10, R"({"code":100,"data":{"sceneItemLocked":true}})"},
      {11, R"({"code":100})"},
      {12, R"({"code":702,"comment":"scale_x, scale_y: from 0.0001 to 1000, either sign (minus flips)."})"},
      {14, R"({"code":402,"comment":"`sceneItemIndex` exceeds scene item count."})"},
      {15, R"({"code":100})"},
      {16, R"({"code":100,"data":{"sceneItemIndex":3}})"},
      {20, R"({"code":300,"comment":"Your request needs `sceneName` or `sceneUuid`."})"},
      {21, R"({"code":100})"},
      {22, R"({"code":600,"comment":"No scene item was found by that id."})"},
      {23, R"({"code":401,"comment":"`sceneItemId` must be a number."})"},
      {24, R"({"code":300,"comment":"Your request needs `sceneName` or `sceneUuid`."})"},
      {26, R"({"code":100,"data":{"sceneItemId":2}})"},
      {27, R"({"code":600,"comment":"No source was found by that uuid."})"},
      // A group is no scene of the list, though it holds items.
      {28, R"({"code":600,"comment":"No scene was found by that name."})"},
  };
  // Both sides are compared as parsed JSON, so the order of members doesn't matter, but an
  // additional or missing one fails.
  for (const auto& w : wants) EXPECT_EQ(r[w.at], json::parse_value(w.result).value()) << calls[w.at].type << " " << calls[w.at].data;

  // The refused transform left the written one in place.
  const auto& placed = r[13]["data"]["sceneItemTransform"];
  // The refused request carried positionX -5 next to the bad scaleX 0. Finding 40 here shows that
  // a transform with one invalid member is dropped as a whole, not applied in part.
  EXPECT_EQ(placed["positionX"], 40.0) << text(13);
  EXPECT_EQ(placed["scaleY"], 2.0);
  EXPECT_EQ(placed["boundsType"], "OBS_BOUNDS_STRETCH");
  // The source's own size stays unscaled at 200 by 100; the height below is 100 times the scaleY
  // of 2, which makes 200.
  EXPECT_EQ(placed["sourceWidth"], 200.0);
  EXPECT_EQ(placed["height"], 200.0);

  // The created item is hidden; the copy in the other scene is shown and sits on top.
  const auto created = r[17]["data"]["sceneItemId"];
  const auto copy = r[18]["data"]["sceneItemId"];
  // The ids are compared with the list below, so they have to be numbers first: two missing ids
  // would otherwise be equal as well.
  ASSERT_TRUE(created.is_number_integer() && copy.is_number_integer()) << text(17) << text(18);
  const auto& others = r[19]["data"]["sceneItems"];
  ASSERT_EQ(others.size(), 2U) << text(19);
  // The list starts at the top, and the copy was added after the created item, so it comes first.
  EXPECT_EQ(others[0]["sceneItemId"], copy);
  EXPECT_EQ(others[0]["sourceName"], "Card");
  EXPECT_EQ(others[0]["sceneItemEnabled"], true);
  EXPECT_EQ(others[1]["sceneItemId"], created);
  EXPECT_EQ(others[1]["sceneItemEnabled"], false);
  // The copy took the placement of the item it copies (the new scene's second id).
  ASSERT_EQ(copy, 2) << text(18);
  // Request 25 asks for item 2 by a fixed number, which is why the copy's id is asserted just
  // above. The entire transform is compared with the one read from the original.
  EXPECT_EQ(r[25]["data"]["sceneItemTransform"], placed) << text(25);
  // The uuid finds the scene its name finds.
  EXPECT_EQ(r[29], r[19]) << text(29);
}

// A colour and a web page whose address carries a link token and a key.
constexpr std::string_view kInputs =
    R"({"current_program_scene":"Opening","current_scene":"Opening","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"width":320,"height":180}},)"
    R"({"id":"browser_source","versioned_id":"browser_source","name":"Page",)"
    R"("settings":{"url":"https://overlay.example/o/SECRET/alerts?key=abc","width":800,"height":600}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Opening","settings":{"id_counter":2,"items":[)"
    R"({"name":"Fill","id":1},{"name":"Page","id":2}]}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Second act","settings":{"id_counter":0,"items":[]}}]})";

// Follows one browser source through reading, refused and accepted edits and a rename, then
// creates inputs in the other scene. As in the item test, the answers are matched by position and
// depend on the requests before them.
TEST_F(DesktopStudioObsws, InputsAreListedCreatedRenamedAndTheirSettingsGuarded) {
  const std::string fill_uuid = engine::uuid_from_name("Fill");
  // Request 5 has a blank and capitals before its file address, so the refusal can't rest on a
  // plain comparison with "file:". Request 7 sends just the width, and request 8 reads back what
  // became of the other settings. Request 14 looks the input up by uuid instead of by name.
  const std::string calls[][2] = {
      {"GetInputList", "{}"},
      {"GetInputList", R"({"inputKind":"browser_source"})"},
      {"GetInputKindList", "{}"},
      {"GetInputSettings", R"({"inputName":"Page"})"},
      {"GetInputSettings", R"({"inputName":"Nothing"})"},
      {"SetInputSettings", R"({"inputName":"Page","inputSettings":{"url":" FILE:///etc/passwd"}})"},
      {"SetInputSettings", R"({"inputName":"Page","inputSettings":[]})"},
      {"SetInputSettings", R"({"inputName":"Page","inputSettings":{"width":640}})"},
      {"GetInputSettings", R"({"inputName":"Page"})"},
      {"SetInputName", R"({"inputName":"Page","newInputName":"Overlay"})"},
      {"GetInputList", R"({"inputKind":"browser_source"})"},
      {"CreateInput", R"({"sceneName":"Second act","inputName":"Card","inputKind":"color_source_v3",)"
                      R"("inputSettings":{"width":64,"height":64},"sceneItemEnabled":false})"},
      {"GetSceneItemList", R"({"sceneName":"Second act"})"},
      {"CreateInput", R"({"sceneName":"Second act","inputName":"Words","inputKind":"text_ft2_source_v2",)"
                      R"("inputSettings":{"read_from_file":true}})"},
      {"GetInputSettings", R"({"inputUuid":")" + fill_uuid + R"("})"},
      {"SetInputName", R"({"inputName":"Fill"})"},
  };
  json::Value list = json::Value::array();
  for (const auto& c : calls) list.push_back(json::Value{{"type", c[0]}, {"data", json::parse_value(c[1]).value()}});
  const auto seen = drive(kInputs, {{"mode", "calls"}, {"calls", list}});
  ASSERT_TRUE(seen.is_object() && seen["results"].size() == std::size(calls)) << json::value_to_text(seen);
  const auto& r = seen["results"];
  const auto text = [&](std::size_t k) { return json::value_to_text(r[k]); };

  // The collection has four sources, but the two scenes among them don't count as inputs.
  EXPECT_EQ(r[0]["data"]["inputs"].size(), 2U) << text(0);
  EXPECT_EQ(json::value_to_text(r[0]["data"]["inputs"][0]),
            R"({"inputKind":"color_source_v3","inputName":"Fill","inputUuid":")" + fill_uuid +
                R"(","unversionedInputKind":"color_source_v3"})");
  ASSERT_EQ(r[1]["data"]["inputs"].size(), 1U) << text(1);
  EXPECT_EQ(r[1]["data"]["inputs"][0]["inputName"], "Page");
  const auto& kinds = r[2]["data"]["inputKinds"];
  ASSERT_TRUE(kinds.is_array() && !kinds.empty()) << text(2);
  // The kinds come in sorted order. The list itself isn't pinned, so a new kind doesn't break the
  // test.
  EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), json::Value("browser_source")), kinds.end()) << text(2);

  // What goes out is redacted; what the Studio keeps is not.
  EXPECT_EQ(r[3]["data"]["inputKind"], "browser_source") << text(3);
  // Two parts are masked, the path segment after /o/ and the value of key; host, remaining path
  // and parameter name stay readable.
  EXPECT_EQ(r[3]["data"]["inputSettings"]["url"], "https://overlay.example/o/***/alerts?key=***");
  EXPECT_EQ(r[8]["data"]["inputSettings"]["width"], 640) << text(8);
  // Still there after a write that named only the width, so new settings are merged into the
  // stored ones and don't replace them.
  EXPECT_EQ(r[8]["data"]["inputSettings"]["url"], "https://overlay.example/o/***/alerts?key=***");

  struct Want { std::size_t at; std::string_view result; };
  const Want wants[] = {
      {4, R"({"code":600,"comment":"No input was found by that name."})"},
      {5, R"({"code":402,"comment":"file: addresses aren't allowed in a source's settings from obs-websocket."})"},
      {6, R"({"code":401,"comment":"`inputSettings` must be an object."})"},
      {7, R"({"code":100})"},
      {9, R"({"code":100})"},
      {13, R"({"code":402,"comment":"Reading a text source from a file isn't allowed from obs-websocket."})"},
      {15, R"({"code":300,"comment":"Your request is missing the `newInputName` field."})"},
  };
  // The failing request's type and data are added to the message, since the position alone says
  // little.
  for (const auto& w : wants) EXPECT_EQ(r[w.at], json::parse_value(w.result).value()) << calls[w.at][0] << " " << calls[w.at][1];
  // Still a single browser source, now under the new name: the rename changed the input and didn't
  // add a second one.
  ASSERT_EQ(r[10]["data"]["inputs"].size(), 1U) << text(10);
  EXPECT_EQ(r[10]["data"]["inputs"][0]["inputName"], "Overlay");

  // A new input gets its uuid from its name, by the same rule as the stored sources.
  EXPECT_EQ(r[11]["data"]["inputUuid"], engine::uuid_from_name("Card")) << text(11);
  const auto& made = r[12]["data"]["sceneItems"];
  ASSERT_EQ(made.size(), 1U) << text(12);
  // The id that CreateInput returned is the one the scene lists, so a client can use it right
  // away.
  EXPECT_EQ(made[0]["sceneItemId"], r[11]["data"]["sceneItemId"]);
  EXPECT_EQ(made[0]["sourceName"], "Card");
  EXPECT_EQ(made[0]["sceneItemEnabled"], false);
  EXPECT_EQ(r[14]["data"]["inputKind"], "color_source_v3") << text(14);
}

// Covers mute, volume, balance, sync offset, monitoring and tracks of one input. Most setters are
// tried with a bad value as well as a good one, and a getter then shows what was kept.
TEST_F(DesktopStudioObsws, AnInputsSoundIsReadAndChangedOneThingAtATime) {
  // A media source, since a colour has no sound. It starts unmuted, which the first answer relies
  // on.
  constexpr std::string_view kClip =
      R"({"current_program_scene":"Opening","current_scene":"Opening","sources":[)"
      R"({"id":"ffmpeg_source","versioned_id":"ffmpeg_source","name":"Clip","settings":{},"muted":false,)"
      R"("corvalith_vertical_muted":false},)"
      R"({"id":"scene","versioned_id":"scene","name":"Opening","settings":{"id_counter":1,"items":[{"name":"Clip","id":1}]}}]})";
  // Several values sit at or just past a limit: 26.5 dB against 26, a balance of 1.01 against 1.0,
  // and offsets of 20001 and -950 ms against a range of -950 to 20000. The lower-case monitor type
  // shows that its name is matched exactly.
  const std::string_view calls[][2] = {
      {"GetInputMute", R"({"inputName":"Clip"})"},
      {"ToggleInputMute", R"({"inputName":"Clip"})"},
      {"ToggleInputMute", R"({"inputName":"Clip"})"},
      {"SetInputMute", R"({"inputName":"Nope"})"},
      {"SetInputMute", R"({"inputName":"Clip","inputMuted":true})"},
      {"GetInputMute", R"({"inputName":"Clip"})"},
      {"SetInputVolume", R"({"inputName":"Clip","inputVolumeMul":0.1})"},
      {"GetInputVolume", R"({"inputName":"Clip"})"},
      {"SetInputVolume", R"({"inputName":"Nope","inputVolumeDb":26.5})"},
      {"SetInputVolume", R"({"inputName":"Clip","inputVolumeDb":"x"})"},
      {"SetInputVolume", R"({"inputName":"Clip"})"},
      {"SetInputAudioBalance", R"({"inputName":"Clip","inputAudioBalance":1.01})"},
      {"SetInputAudioBalance", R"({"inputName":"Clip","inputAudioBalance":0.25})"},
      {"GetInputAudioBalance", R"({"inputName":"Clip"})"},
      {"SetInputAudioSyncOffset", R"({"inputName":"Clip","inputAudioSyncOffset":20001})"},
      {"SetInputAudioSyncOffset", R"({"inputName":"Clip","inputAudioSyncOffset":12.5})"},
      {"SetInputAudioSyncOffset", R"({"inputName":"Clip","inputAudioSyncOffset":-950})"},
      {"GetInputAudioSyncOffset", R"({"inputName":"Clip"})"},
      {"SetInputAudioMonitorType", R"({"inputName":"Clip","monitorType":"obs_monitoring_type_none"})"},
      {"SetInputAudioMonitorType", R"({"inputName":"Clip","monitorType":"OBS_MONITORING_TYPE_MONITOR_ONLY"})"},
      {"GetInputAudioMonitorType", R"({"inputName":"Clip"})"},
      {"SetInputAudioTracks", R"({"inputName":"Clip","inputAudioTracks":{"2":true,"7":true}})"},
      {"GetInputAudioTracks", R"({"inputName":"Clip"})"},
      {"SetInputAudioTracks", R"({"inputName":"Clip","inputAudioTracks":{"1":"yes"}})"},
      {"GetInputMute", R"({})"},
  };
  // Entry k belongs to request k; a blank one is skipped by the loop and checked on its own below.
  // The entries also fix which error wins. SetInputMute on an unknown input reports the input,
  // though inputMuted is missing too, while SetInputVolume on an unknown input reports the value
  // out of range. Track 7 is accepted without an error but doesn't appear among the six tracks
  // read back.
  const std::string_view wants[] = {
      R"({"code":100,"data":{"inputMuted":false}})",
      R"({"code":100,"data":{"inputMuted":true}})",
      R"({"code":100,"data":{"inputMuted":false}})",
      R"({"code":600,"comment":"No input was found by that name."})",
      R"({"code":100})",
      R"({"code":100,"data":{"inputMuted":true}})",
      R"({"code":100})",
      "",
      R"({"code":402,"comment":"`inputVolumeDb` must be from -100 to 26."})",
      R"({"code":401,"comment":"`inputVolumeDb` must be a number."})",
      R"({"code":300,"comment":"Your request is missing the `inputVolumeMul` field."})",
      R"({"code":402,"comment":"`inputAudioBalance` must be from 0.0 to 1.0."})",
      R"({"code":100})",
      R"({"code":100,"data":{"inputAudioBalance":0.25}})",
      R"({"code":402,"comment":"`inputAudioSyncOffset` must be from -950 to 20000 ms."})",
      R"({"code":401,"comment":"`inputAudioSyncOffset` must be an integer (milliseconds)."})",
      R"({"code":100})",
      R"({"code":100,"data":{"inputAudioSyncOffset":-950}})",
      R"({"code":401,"comment":"Invalid `monitorType`."})",
      R"({"code":100})",
      R"({"code":100,"data":{"monitorType":"OBS_MONITORING_TYPE_MONITOR_ONLY"}})",
      R"({"code":100})",
      R"({"code":100,"data":{"inputAudioTracks":{"1":false,"2":true,"3":false,"4":false,"5":false,"6":false}}})",
      R"({"code":401,"comment":"Track values must be booleans."})",
      R"({"code":300,"comment":"Your request needs `inputName` or `inputUuid`."})",
  };
  json::Value list = json::Value::array();
  for (const auto& c : calls) list.push_back(json::Value{{"type", c[0]}, {"data", json::parse_value(c[1]).value()}});
  const auto seen = drive(kClip, {{"mode", "calls"}, {"calls", list}});
  // The answers must be as many as the wanted entries, or the loop below would index past one of
  // them.
  ASSERT_TRUE(seen.is_object() && seen["results"].size() == std::size(wants)) << json::value_to_text(seen);
  for (std::size_t k = 0; k < std::size(wants); ++k) {
    if (wants[k].empty()) continue;
    EXPECT_EQ(seen["results"][k], json::parse_value(wants[k]).value()) << calls[k][0] << " " << calls[k][1];
  }
  const auto& volume = seen["results"][7]["data"];
  // A multiplier of 0.1 is 20 * log10(0.1) = -20 dB. Both forms are compared with a small
  // tolerance, because the conversion and the stored number may round.
  EXPECT_NEAR(volume["inputVolumeDb"].get<double>(), -20.0, 1e-4) << json::value_to_text(volume);
  EXPECT_NEAR(volume["inputVolumeMul"].get<double>(), 0.1, 1e-5);
}

// Reads the mode, tries a wrong type and a missing field, then switches it on twice and off once.
TEST_F(DesktopStudioObsws, StudioModeIsReadAndSwitchedOnTheOpenStudio) {
  // The second switch to true is deliberate: asking for the mode that is already set succeeds and
  // leaves it on.
  const std::string_view calls[][2] = {
      {"GetStudioModeEnabled", "{}"},
      {"SetStudioModeEnabled", R"({"studioModeEnabled":"true"})"},
      {"SetStudioModeEnabled", "{}"},
      {"SetStudioModeEnabled", R"({"studioModeEnabled":true})"},
      {"SetStudioModeEnabled", R"({"studioModeEnabled":true})"},
      {"GetStudioModeEnabled", "{}"},
      {"GetCurrentPreviewScene", "{}"},
      {"SetStudioModeEnabled", R"({"studioModeEnabled":false})"},
      {"GetStudioModeEnabled", "{}"},
      {"GetMonitorList", "{}"},
  };
  json::Value list = json::Value::array();
  for (const auto& c : calls) list.push_back(json::Value{{"type", c[0]}, {"data", json::parse_value(c[1]).value()}});
  const auto seen = drive(kCollection, {{"mode", "calls"}, {"calls", list}});
  // The two refused requests come before the first successful switch. The string "true" isn't
  // taken as a boolean, and GetMonitorList is answered as an unknown request type.
  const std::string_view wants[] = {
      R"({"code":100,"data":{"studioModeEnabled":false}})",
      R"({"code":401,"comment":"`studioModeEnabled` must be true or false."})",
      R"({"code":300,"comment":"Your request is missing the `studioModeEnabled` field."})",
      R"({"code":100})",
      R"({"code":100})",
      R"({"code":100,"data":{"studioModeEnabled":true}})",
      "",
      R"({"code":100})",
      R"({"code":100,"data":{"studioModeEnabled":false}})",
      R"({"code":204,"comment":"Unknown request type."})",
  };
  ASSERT_TRUE(seen.is_object() && seen["results"].size() == std::size(wants)) << json::value_to_text(seen);
  for (std::size_t k = 0; k < std::size(wants); ++k) {
    if (wants[k].empty()) continue;
    EXPECT_EQ(seen["results"][k], json::parse_value(wants[k]).value()) << calls[k][0] << " " << calls[k][1];
  }
  EXPECT_EQ(seen["results"][6]["code"], 100) << json::value_to_text(seen["results"][6]);
  // Nobody has chosen a preview yet: once studio mode is on, the preview shows the scene that is
  // on air.
  EXPECT_EQ(seen["results"][6]["data"]["sceneName"], "Opening");
}

// "Fill" carries a colour correction and a gain filter; "Opening" shows it.
// "Plain" is a colour without filters.
constexpr std::string_view kFiltered =
    R"({"current_program_scene":"Opening","current_scene":"Opening","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"width":320,"height":180},)"
    R"("filters":[{"id":"color_filter_v2","versioned_id":"color_filter_v2","name":"Grade","enabled":true,"settings":{"gamma":0.5}},)"
    R"({"id":"gain_filter","versioned_id":"gain_filter","name":"Gain","enabled":true,"settings":{"db":2}}]},)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Plain","settings":{"width":320,"height":180}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Opening","settings":{"id_counter":2,"items":[{"name":"Fill","id":1},{"name":"Plain","id":2}]}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Second act","settings":{"id_counter":0,"items":[]}}]})";

// Takes one Studio through filter edits, transition settings, a take with the T-bar and
// screenshots. The blocks share one connection and run in order, so the final scene depends on the
// steps before it.
TEST_F(DesktopStudioObsws, FiltersTransitionsAndTheTakeWorkOnTheOpenStudio) {
  // Requests 2 to 5 edit the filters and 6 and 7 read the result. Request 17 asks for a take
  // before 18 switches studio mode on, so it is refused. Requests 19 to 21 then choose a preview
  // and move the bar, and 22 reads the program scene.
  const std::string_view calls[][2] = {
      {"GetSourceFilterList", R"({"sourceName":"Fill"})"},
      {"GetSourceFilter", R"({"sourceName":"Fill","filterName":"Grade"})"},
      {"SetSourceFilterEnabled", R"({"sourceName":"Fill","filterName":"Gain","filterEnabled":false})"},
      {"SetSourceFilterSettings", R"({"sourceName":"Fill","filterName":"Gain","filterSettings":{"db":-4}})"},
      {"SetSourceFilterIndex", R"({"sourceName":"Fill","filterName":"Gain","filterIndex":0})"},
      {"CreateSourceFilter", R"({"sourceName":"Fill","filterName":"Sharp","filterKind":"sharpness_filter_v2"})"},
      {"GetSourceFilterList", R"({"sourceName":"Fill"})"},
      {"GetSourceFilter", R"({"sourceName":"Fill","filterName":"Gain"})"},
      {"RemoveSourceFilter", R"({"sourceName":"Fill","filterName":"Grade"})"},
      {"RemoveSourceFilter", R"({"sourceName":"Fill","filterName":"Grade"})"},
      {"SetSourceFilterIndex", R"({"sourceName":"Fill","filterName":"Gain","filterIndex":2})"},
      {"SetCurrentSceneTransition", R"({"transitionName":"swipe_transition"})"},
      {"SetCurrentSceneTransitionDuration", R"({"transitionDuration":450})"},
      {"SetCurrentSceneTransitionSettings", R"({"transitionSettings":{"direction":"up"}})"},
      {"GetCurrentSceneTransition", "{}"},
      {"SetCurrentSceneTransition", R"({"transitionName":"cut_transition"})"},
      {"GetCurrentSceneTransition", "{}"},
      {"TriggerStudioModeTransition", "{}"},
      {"SetStudioModeEnabled", R"({"studioModeEnabled":true})"},
      {"SetCurrentPreviewScene", R"({"sceneName":"Second act"})"},
      {"SetTBarPosition", R"({"position":0.25})"},
      {"SetTBarPosition", R"({"position":0.75,"release":true})"},
      {"GetCurrentProgramScene", "{}"},
      {"GetSourceScreenshot", R"({"sourceName":"Plain","imageFormat":"png","imageWidth":100})"},
      {"GetMediaInputStatus", R"({"inputName":"Fill"})"},
      {"GetSourceScreenshot", R"({"sourceName":"Fill","imageFormat":"png"})"},
  };
  json::Value list = json::Value::array();
  for (const auto& c : calls) list.push_back(json::Value{{"type", c[0]}, {"data", json::parse_value(c[1]).value()}});
  const auto seen = drive(kFiltered, {{"mode", "calls"}, {"calls", list}});
  ASSERT_TRUE(seen.is_object() && seen["results"].size() == std::size(calls)) << json::value_to_text(seen);
  const auto& r = seen["results"];
  const auto text = [&](std::size_t k) { return json::value_to_text(r[k]); };

  // The list sends empty settings although both filters have stored ones. A filter's values come
  // from GetSourceFilter, as the gamma of 0.5 below shows.
  EXPECT_EQ(text(0), R"({"code":100,"data":{"filters":[)"
                     R"({"filterEnabled":true,"filterIndex":0,"filterKind":"color_filter_v2","filterName":"Grade","filterSettings":{}},)"
                     R"({"filterEnabled":true,"filterIndex":1,"filterKind":"gain_filter","filterName":"Gain","filterSettings":{}}]}})");
  EXPECT_EQ(r[1]["data"]["filterSettings"]["gamma"], 0.5) << text(1);
  // These edits answer with data or without it, so only their code is compared; the reads that
  // follow check their effect.
  for (std::size_t k : {2, 3, 4, 5, 8}) EXPECT_EQ(r[k]["code"], 100) << calls[k][0] << " " << text(k);
  const auto& after = r[6]["data"]["filters"];
  ASSERT_EQ(after.size(), 3U) << text(6);
  // Gain was moved to index 0, which pushed Grade to 1, and the newly created Sharp was put at the
  // end.
  EXPECT_EQ(after[0]["filterName"], "Gain");
  EXPECT_EQ(after[0]["filterEnabled"], false);
  EXPECT_EQ(after[1]["filterName"], "Grade");
  EXPECT_EQ(after[2]["filterName"], "Sharp");
  // The new gain was written while the filter was disabled, and it is read back here after the
  // move as well.
  EXPECT_EQ(r[7]["data"]["filterSettings"]["db"], -4) << text(7);
  // The second removal of the same filter: the first one succeeded, so there is nothing left by
  // that name.
  EXPECT_EQ(r[9]["code"], 702) << text(9);
  // With Grade gone, Gain and Sharp are left at 0 and 1, so index 2 is one too far.
  EXPECT_EQ(r[10], json::parse_value(R"({"code":402,"comment":"`filterIndex` exceeds filter count."})").value()) << text(10);

  // The length and the settings stay with the kind set before them.
  EXPECT_EQ(r[14]["data"]["transitionKind"], "swipe_transition") << text(14);
  EXPECT_EQ(r[14]["data"]["transitionName"], "swipe_transition");
  // Set by a request that named no transition, so it applies to the current one, the swipe.
  EXPECT_EQ(r[14]["data"]["transitionDuration"], 450);
  EXPECT_EQ(r[14]["data"]["transitionConfigurable"], true);
  EXPECT_EQ(r[14]["data"]["transitionSettings"]["direction"], "up");
  EXPECT_EQ(r[16]["data"]["transitionKind"], "cut_transition") << text(16);
  // A cut has nothing to configure, unlike the swipe before it.
  EXPECT_EQ(r[16]["data"]["transitionConfigurable"], false);
  EXPECT_EQ(r[17], json::parse_value(R"({"code":506,"comment":"Studio mode is not active."})").value()) << text(17);
  for (std::size_t k : {18, 19, 20, 21}) EXPECT_EQ(r[k]["code"], 100) << calls[k][0] << " " << text(k);
  // The bar was first moved to 0.25 and then let go at 0.75, which completed the switch: the
  // previewed scene is now on air.
  EXPECT_EQ(r[22]["data"]["sceneName"], "Second act") << text(22);
  // The plain colour's own picture, 100 pixels wide at its 16:9.
  ASSERT_EQ(r[23]["code"], 100) << text(23).substr(0, 300);
  const std::string address = r[23]["data"]["imageData"].get<std::string>();
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  ASSERT_TRUE(address.starts_with(kPrefix)) << address.substr(0, 60);
  const auto png = base::decode_base64(std::string_view(address).substr(kPrefix.size()));
  // The size check covers the reads below, the last of which ends at byte 23. A PNG starts with a
  // non-text byte, so the letters are at 1 to 3.
  ASSERT_TRUE(png && png->size() > 24 && png->substr(1, 3) == "PNG");
  // Reads four bytes with the highest first, as PNG stores its numbers: 0, 0, 0, 100 gives 100.
  // The cast to unsigned char keeps a byte above 127 from being widened as a negative number.
  const auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>((*png)[at + k]);
    return v;
  };
  // Eight signature bytes, four of chunk length and four of chunk type put the width at byte 16
  // and the height at 20.
  EXPECT_EQ(be32(16), 100U);
  // The source is 320 by 180, so a width of 100 gives 100 * 180 / 320 = 56.25, rounded to 56.
  EXPECT_EQ(be32(20), 56U);
  // A colour plays no media: the Studio says so.
  EXPECT_EQ(r[24], json::parse_value(R"({"code":702,"comment":"\"Fill\" isn't playing."})").value()) << text(24);
  // The engine draws a source without its filters: a filtered one's picture isn't made up.
  EXPECT_EQ(r[25], json::parse_value(R"({"code":702,"comment":"That Studio command isn't available in this version yet."})").value())
      << text(25);
}

// OBS Studio 29 as the reference peer for the item requests: both get the
// scene "Shapes" with a colour source and the same requests on their own ids.
// Success and failure must agree request by request, and the members that
// both send must have the same JSON types; OBS's extra members and its own
// failure sentences are listed for the reader, and so is `isGroup`, false
// for a plain item where OBS 29 sends null.
TEST_F(DesktopStudioObsws, SceneItemRepliesHaveObsStudiosShapes) {
  // A missing program fails the test and doesn't skip it, so the comparison can't drop out
  // unnoticed.
  ASSERT_TRUE(server::testing::have_program("obs") && server::testing::have_program("xvfb-run"))
      << "OBS Studio and Xvfb are needed; scripts/install-deps --tests installs them";
  const auto seen = drive(kCollection, {{"mode", "items-vs-obs"}});
  ASSERT_TRUE(seen.is_object() && seen["status"] == 0) << json::value_to_text(seen);
  // Set by the script's closing line. Without it, a run that broke off early would look like one
  // without differences.
  bool summary = false;
  for (const auto& d : seen["lines"]) {
    if (d.contains("summary")) {
      summary = true;
      continue;
    }
    const std::string line = json::value_to_text(d);
    std::cout << "difference from OBS: " << line << "\n";
    // The path of the member that differs; obs and ours next to it give the JSON type on either
    // side, or "absent".
    const std::string at = d["at"].get<std::string>();
    // The two programs word their failures differently, so the sentence isn't compared.
    if (at == "/requestStatus/comment") continue;
    // OBS 29 has no uuids yet and lists the blend mode and the transform with each item.
    // A plain item is no group: false where OBS 29 sends null.
    if (at.ends_with("/isGroup") && d["obs"] == "null" && d["ours"] == "boolean") continue;
    // A member that one side doesn't send is accepted for the three names below, whichever side
    // lacks it. A new one has to be added there on purpose.
    if (d["obs"] == "absent" || d["ours"] == "absent") {
      const bool known = at.ends_with("/sourceUuid") || at.ends_with("/sceneItemBlendMode") ||
                         at.ends_with("/sceneItemTransform");
      EXPECT_TRUE(known) << line;
      continue;
    }
    // What is left is a member that both send with different types. It is reported without
    // stopping, so one run shows all of them.
    ADD_FAILURE() << line;
  }
  EXPECT_TRUE(summary) << seen["output"].get<std::string>();
}

// Switches the replay buffer on and off and asks for saves in both states, then tries the virtual
// camera. Two answers depend on timing or on the computer, so they are left blank in the table and
// checked separately.
TEST_F(DesktopStudioObsws, TheReplayBufferRunsAndSavesAndTheCameraAnswersForItself) {
  // The buffer is off for request 1, which makes that save fail, and on for request 4, which makes
  // the second start fail. The toggle in request 6 therefore stops it, as request 7 confirms.
  const std::string_view calls[][2] = {
      {"GetReplayBufferStatus", "{}"},
      {"SaveReplayBuffer", "{}"},
      {"StartReplayBuffer", "{}"},
      {"GetReplayBufferStatus", "{}"},
      {"StartReplayBuffer", "{}"},
      {"SaveReplayBuffer", "{}"},
      {"ToggleReplayBuffer", "{}"},
      {"GetReplayBufferStatus", "{}"},
      {"GetLastReplayBufferReplay", "{}"},
      {"StopVirtualCam", "{}"},
      {"ToggleVirtualCam", "{}"},
  };
  json::Value list = json::Value::array();
  for (const auto& c : calls) list.push_back(json::Value{{"type", c[0]}, {"data", json::parse_value(c[1]).value()}});
  const auto seen = drive(kCollection, {{"mode", "calls"}, {"calls", list}});
  const std::string_view wants[] = {
      R"({"code":100,"data":{"outputActive":false}})",
      R"({"code":501,"comment":"The replay buffer is not running."})",
      R"({"code":100})",
      R"({"code":100,"data":{"outputActive":true}})",
      R"({"code":500,"comment":"The output is already running."})",
      "",
      R"({"code":100,"data":{"outputActive":false}})",
      R"({"code":100,"data":{"outputActive":false}})",
      R"({"code":600,"comment":"No replay has been saved yet."})",
      R"({"code":501,"comment":"The output is not running."})",
      "",
  };
  ASSERT_TRUE(seen.is_object() && seen["results"].size() == std::size(wants)) << json::value_to_text(seen);
  for (std::size_t k = 0; k < std::size(wants); ++k) {
    if (wants[k].empty()) continue;
    EXPECT_EQ(seen["results"][k], json::parse_value(wants[k]).value()) << calls[k][0];
  }
  // The save reaches the Studio: done, or, this soon after the start, nothing kept to save.
  const auto& save = seen["results"][5];
  if (save["code"] != 100) {
    // The one refusal that is accepted; any other error means the request didn't get as far as the
    // buffer.
    EXPECT_EQ(save, json::parse_value(R"({"code":702,"comment":"The replay buffer has nothing kept yet."})").value());
  }
  // Where this computer has no camera device the Studio says why; either way no false success.
  const auto& camera = seen["results"][10];
  if (camera["code"] == 100) {
    EXPECT_EQ(camera["data"]["outputActive"], true);
  } else {
    // The reason depends on the computer, so only its presence is checked and not its wording.
    EXPECT_EQ(camera["code"], 702) << json::value_to_text(camera);
    EXPECT_TRUE(camera["comment"].is_string() && !camera["comment"].get<std::string>().empty());
  }
}

// SplitRecordFile as OBS answers it: refused while nothing records, else the
// recording goes on in a second file, and both files play.
TEST_F(DesktopStudioObsws, SplitRecordFileGoesOnInANewFile) {
  // Made before drive is called and kept by the test, so the files are still there to be examined
  // once the Studio has closed.
  store::testing::TempFolder recordings;
  // A small picture keeps the encoding cheap. Remuxing is off, so no converted copies are added to
  // the folder and the count of two files below holds. The folder's path goes into the JSON
  // unescaped, so it must not contain quotes or backslashes.
  const std::string profile = R"({"width":320,"height":180,"fps":30,"record_format":"mkv","record_remux":false,)"
                              R"("record_folder":")" + recordings.path().string() + "\"}";
  json::Value list = json::Value::array();
  // The pauses of 2000 ms go with the split and the stop, so both files get about two seconds of
  // recording, well above the half second required at the end. The first split has no pause, as
  // nothing is recording yet.
  for (const auto& [type, wait] : {std::pair{"SplitRecordFile", 0}, {"StartRecord", 0}, {"SplitRecordFile", 2000},
                                   {"StopRecord", 2000}}) {
    list.push_back(json::Value{{"type", type}, {"data", json::Value::object()}, {"wait_ms", wait}});
  }
  const auto seen = drive(kCollection, {{"mode", "calls"}, {"calls", list}}, profile);
  ASSERT_TRUE(seen.is_object() && seen["results"].size() == 4) << json::value_to_text(seen);
  EXPECT_EQ(seen["results"][0], json::parse_value(R"({"code":501,"comment":"The record output is not running."})").value());
  EXPECT_EQ(seen["results"][1]["code"], 100);
  EXPECT_EQ(seen["results"][2], json::parse_value(R"({"code":100})").value());
  // An ASSERT, because the path in this answer's data is read below.
  ASSERT_EQ(seen["results"][3]["code"], 100) << json::value_to_text(seen);

  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(recordings.path())) files.push_back(e.path());
  // One split makes exactly two files: the refused split at the start must not have left one
  // behind.
  ASSERT_EQ(files.size(), 2U);
  // The stop names the file the status showed last: the new one, written last.
  std::ranges::sort(files, {}, [](const auto& f) { return std::filesystem::last_write_time(f); });
  EXPECT_EQ(std::filesystem::path(seen["results"][3]["data"]["outputPath"].get<std::string>()), files.back());
  // Playing time rather than file size is measured, so a file that was cut off without becoming
  // playable would fail.
  for (const auto& file : files) EXPECT_GT(testing::played_seconds(file), 0.5) << file;
}

}  // namespace
}  // namespace corvalith::desktop
