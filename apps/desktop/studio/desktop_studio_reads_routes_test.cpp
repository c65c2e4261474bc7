// Reads and view switches of the Studio as a user reaches them: the real local
// server over the desktop's Studio host on a GTK main loop under an Xvfb of the
// test's own. The picture views' pause, a source's live status and the small
// pictures of a source and of a scene item, the VST plug-in reads, the
// vertical canvas's follow and the be-right-back break, with their refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/json/json.hpp"
#include "base/text/base64.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/server_shared.hpp"
#include "server/start/server_fixture.hpp"
#include "server/testing/peers.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

// A colour, and two web pages that are in no scene: one at the program's own API
// without a token, one where nothing listens.
std::string collection(const std::string& own_api) {
  // The scene item's id 1 matches the id_counter of 1, and the requests further down address that
  // item by this id. "Away" stays empty: it serves as a name already taken for the rename and as
  // the scene of the break.
  return R"({"current_program_scene":"Main","current_scene":"Main","scene_order":[{"name":"Main"}],)"
         R"("sources":[{"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",)"
         R"("settings":{"color":4278190335,"width":320,"height":180}},)"
         R"({"id":"browser_source","versioned_id":"browser_source","name":"Guarded page","settings":{"url":")" +
         own_api + R"("}},)"
         R"({"id":"browser_source","versioned_id":"browser_source","name":"Local page",)"
         R"("settings":{"url":"http://127.0.0.1:9/","is_local_file":true}},)"
         R"({"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,)"
         R"("items":[{"name":"Fill","id":1,"visible":true}]}},)"
         R"({"id":"scene","versioned_id":"scene","name":"Away","settings":{"id_counter":0,"items":[]}}]})";
}

// "w x h" of the PNG in a picture answer, or what the answer was instead.
std::string png_size(const std::string& answer) {
  // The answer has to start with this exact prefix, so an error, a null image or a different field
  // order comes back unchanged and shows up in the failure message.
  const std::string head = R"({"image":"data:image/png;base64,)";
  if (!answer.starts_with(head)) return answer;
  const auto end = answer.find('"', head.size());
  const auto png = base::decode_base64(std::string_view(answer).substr(head.size(), end - head.size()));
  // 24 bytes are the least that hold the signature and the header's width and height. The
  // comparison skips the first signature byte, which isn't text, and looks at the three letters
  // after it.
  if (!png || png->size() < 24 || png->substr(1, 3) != "PNG") return "not a PNG: " + answer.substr(0, 80);
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // PNG stores its numbers with the high byte first. The cast to unsigned keeps a byte of 0x80
    // or more from being sign-extended into the higher bits: bytes 0, 0, 1, 64 give 1 * 256 + 64 =
    // 320.
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>((*png)[at + i]);
    return v;
  };
  // The width sits at byte 16 and the height at byte 20, after the 8-byte signature and the header
  // chunk's length and type. Skipping two characters from the closing quote drops the quote and
  // the brace and leaves the status, so a good answer reads "320 x 180 200".
  return std::to_string(u32(16)) + " x " + std::to_string(u32(20)) + answer.substr(end + 2);
}

class DesktopStudioReadsRoutesTest : public server::testing::ServerTest {};

// One Studio is carried through the whole test, so the order of the steps matters: first what
// answers before it opens, then the reads on the open collection, then the renames and the break,
// which change it, and last the close.
TEST_F(DesktopStudioReadsRoutesTest, ThePauseAndASourcesStatusComeFromTheStudio) {
  // Declared before the loop and the host, so the display is there when they are made and goes
  // only after these locals are gone.
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());

  store::testing::TempFolder data;
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  // The routes reach the Studio through the engine, while the test opens and closes it through its
  // own pointer. Both share this one host, so an open made here is what the next request sees.
  engine::set_studio_host(*engine_, host);
  testing::write_studio_file(data.path(), store::LibraryKind::Collections, "untitled",
                             collection(base_ + "/api/v1/studio/engine"));
  // The canvas has the same 320 by 180 as the colour.
  testing::write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                             R"({"width":320,"height":180,"fps":30})");
  store::save_studio_library(data.path(), store::default_library());
  // The saves have to be finished before the Studio opens, or it could start without the
  // collection and profile written above.
  ASSERT_TRUE(store::wait_for_saves(5s));

  const std::string token = session();
  // The answer is the body, a space and the HTTP status in one string, so a single comparison
  // covers both. An answer without a body is therefore " 204", with the space in front.
  auto call = [&](const std::string& method, const std::string& path, const std::string& body = "") {
    return server::testing::curl_api(base_, token, method, path, body);
  };
  const std::string kPause = "/studio/engine/preview/pause";
  const std::string kSources = "/studio/engine/sources/";

  // The checks put the first failure in this string instead of asserting on the spot, so the
  // shutdown at the end runs whatever they find.
  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    // The pause belongs to the program's run, not to an open collection.
    std::string a = call("PUT", kPause, R"({"paused":false})");
    check(a == R"({"paused":false} 200)", "resume with nothing paused: " + a);
    a = call("PUT", kPause, R"({"paused":true})");
    check(a == R"({"paused":true} 200)", "pause: " + a);
    a = call("GET", kPause);
    check(a == R"({"paused":true} 200)", "read while paused: " + a);
    // Pausing twice is no error, and a field the route doesn't know is ignored.
    a = call("PUT", kPause, R"({"paused":true,"extra":1})");
    check(a == R"({"paused":true} 200)", "pause again: " + a);
    // The field must be there and be a real boolean: a missing one, text, null and the number 1
    // are each refused, with no conversion.
    for (const char* wrong : {"{}", R"({"paused":"true"})", R"({"paused":null})", R"({"paused":1})"}) {
      a = call("PUT", kPause, wrong);
      check(a.starts_with(R"({"error":{"code":"invalid",)") && a.ends_with(" 400"), std::string(wrong) + ": " + a);
    }
    a = call("PUT", kPause, R"({"paused":false})");
    check(a == R"({"paused":false} 200)", "resume: " + a);
    a = call("GET", kPause);
    check(a == R"({"paused":false} 200)", "read after the resume: " + a);

    a = call("GET", kSources + "Fill/status");
    check(a == R"({"error":{"code":"studio_stopped","hint":"Press Start in Studio, Go live.","message":"Start the Studio first."}} 409)",
          "a status before the Studio opens: " + a);
    const std::string kFollow = "/studio/engine/vertical/follow";
    const std::string kNoFollow = R"({"face":false,"found":false,"item":null,"on":false,"scene":null,"what":null} 200)";
    a = call("PUT", kFollow, "{}");
    check(a == R"({"error":{"code":"studio_stopped","hint":"Press Start in Studio, Go live.","message":"Start the Studio first."}} 409)",
          "a stop before the Studio opens: " + a);
    // The checks above need the Studio closed and those below need it open. The early return
    // leaves only this lambda, so a failed open gives one message instead of a row of follow-on
    // failures.
    auto opened = run(host->ensure_open());
    if (!check(opened && opened->open, "open")) return;
    // Nothing is followed on this computer: a follow is refused, a stop answers the state.
    a = call("PUT", kFollow, R"({"scene":"Main","item":1,"what":"face"})");
    check(a == R"({"error":{"code":"studio_failed","hint":"Check the settings and try again.",)"
               R"("message":"Following your face works on a Mac for now."}} 422)",
          "a follow: " + a);
    a = call("PUT", kFollow, R"({"scene":null,"item":null})");
    check(a == kNoFollow, "a stop: " + a);
    a = call("GET", kFollow);
    check(a == kNoFollow, "the state read: " + a);
    a = call("GET", kSources + "Fill/status");
    check(a == "{} 200", "a colour has no live status: " + a);
    a = call("GET", kSources + "Local%20page/status");
    check(a == "{} 200", "a local page isn't read: " + a);
    // The page's address is on this same server, so the server has to answer a second request
    // while the status request is still waiting. That one carries no token, hence the 401, which
    // is reported inside an answer of 200.
    a = call("GET", kSources + "Guarded%20page/status");
    check(a == R"({"page":{"error":"the address answered 401","ok":false}} 200)", "the page check: " + a);
    // The options pass the window's thread twice, the catalogue read between.
    a = call("GET", kSources + "Fill/options");
    check(a.starts_with(R"([{")") && a.ends_with("] 200"), "a colour's options: " + a);
    a = call("GET", kSources + "Gone/options");
    check(a.starts_with(R"({"error":{"code":"studio_no_source",)") && a.ends_with(" 404"),
          "no such source's options: " + a);
    a = call("GET", kSources + "Gone/status");
    check(a.starts_with(R"({"error":{"code":"studio_no_source",)") && a.ends_with(" 404"), "no such source: " + a);
    // %0A decodes to a line break, so the name is refused by the naming rule before any lookup
    // could answer that there is no such source.
    a = call("GET", kSources + "Bad%0Aname/status");
    check(a == R"({"error":{"code":"invalid","hint":null,"message":"name: 1 to 100 letters on one line."}} 400)",
          "a name off the rule: " + a);

    // The engine may not show the colour yet right after the open.
    const std::string kPicture = kSources + "Fill/picture";
    a = call("GET", kPicture + "?w=480");
    // A null image means no frame yet, so it is asked again for at most 200 * 50 ms = 10 seconds.
    // Any other answer, an error included, ends the wait at once and is judged by the check below.
    for (int i = 0; i < 200 && a == R"({"image":null} 200)"; ++i) {
      std::this_thread::sleep_for(50ms);
      a = call("GET", kPicture + "?w=480");
    }
    check(png_size(a) == "320 x 180 200", "no wider than the source: " + png_size(a));
    // The height follows the source's shape: 256 * 180 / 320 = 144.
    a = call("GET", kPicture);
    check(png_size(a) == "256 x 144 200", "the default width: " + png_size(a));
    // 100 * 180 / 320 is 56.25, which comes out as 56 whole pixels.
    a = call("GET", "/studio/engine/scenes/Main/items/1/picture?w=100");
    check(png_size(a) == "100 x 56 200", "an item's picture: " + png_size(a));
    a = call("GET", kPicture + "?scene=Main&item=1&w=64");
    check(png_size(a) == "64 x 36 200", "the item, expected to show its source: " + png_size(a));
    // Item 1 shows "Fill", so naming another source for it is refused instead of answering with a
    // picture of the wrong one.
    a = call("GET", kSources + "Guarded%20page/picture?scene=Main&item=1");
    check(a == R"({"error":{"code":"studio_no_source","hint":"Refresh the list of sources.","message":"There's no source called \"Guarded page\" for item 1 in \"Main\"."}} 404)",
          "an item showing another source: " + a);
    a = call("GET", "/studio/engine/scenes/Main/items/9/picture");
    check(a.starts_with(R"({"error":{"code":"studio_no_source",)") && a.ends_with(" 404"), "no such item: " + a);
    a = call("GET", kPicture + "?w=10");
    check(a == R"({"error":{"code":"invalid","hint":null,"message":"w: 64 to 640 pixels."}} 400)", "too narrow: " + a);
    a = call("GET", kPicture + "?filters=true");
    check(png_size(a) == "256 x 144 200", "a source without filters looks the same with them: " + png_size(a));
    a = call("GET", "/studio/engine/scenes/Main/items/1/picture?filters=true");
    check(a.starts_with(R"({"error":{"code":"studio_not_supported",)") && a.ends_with(" 422"), "with filters: " + a);
    // A query or path that can't be parsed is answered in plain text, not with the JSON error
    // object, so these checks compare the bare text or make sure that no brace comes first.
    a = call("GET", kPicture + "?w=10&w=20");
    check(a == "Failed to deserialize query string: duplicate field `w` 400", "a query that doesn't read: " + a);
    a = call("GET", "/studio/engine/scenes/Main/items/1.5/picture");
    check(a.ends_with(" 400") && !a.starts_with("{"), "an item id that isn't one: " + a);

    // No VST plug-in runs on this system: the list says why, a filter's state too.
    const std::string kNoVst = R"("VST plugins come to this system with their sandbox (Mac only for now).")";
    for (const char* query : {"", "?rescan=true", "?rescan=false"}) {
      a = call("GET", std::string("/studio/engine/vst/plugins") + query);
      check(a == R"({"available":false,"plugins":[],"why":)" + kNoVst + "} 200", std::string("plug-ins") + query + ": " + a);
    }
    a = call("GET", "/studio/engine/vst/plugins?rescan=yes");
    check(a == "Failed to deserialize query string: provided string was not `true` or `false` 400", "rescan=yes: " + a);
    // The filter doesn't exist, yet the answer is the reason no plug-in runs here and not a
    // missing filter. Opening and closing turn the same reason into a 422, while saving just
    // reports that nothing was saved.
    a = call("GET", kSources + "Fill/filters/Nope/vst");
    check(a == R"({"changed":false,"problem":)" + kNoVst + R"(,"running":false} 200)", "no such filter: " + a);
    for (const char* what : {"open", "close"}) {
      a = call("POST", kSources + "Fill/filters/Nope/vst", std::string(R"({"do":")") + what + R"("})");
      check(a == R"({"error":{"code":"studio_failed","hint":"Check the settings and try again.","message":)" + kNoVst +
                     "}} 422",
            std::string("no plug-in to ") + what + ": " + a);
    }
    a = call("POST", kSources + "Fill/filters/Nope/vst", R"({"do":"save"})");
    check(a == R"({"saved":false} 200)", "no plug-in state to save: " + a);

    // A scene's sound, an item's filters and a new name, on the Studio's own collection.
    a = call("GET", "/studio/engine/scenes/Main/audio?canvas=vertical");
    check(a == "[] 200", "a colour plays no sound: " + a);
    a = call("GET", "/studio/engine/scenes/Fill/audio");
    check(a == R"({"error":{"code":"studio_failed","hint":"Check the settings and try again.","message":"\"Fill\" isn't a scene."}} 422)",
          "not a scene: " + a);
    // The path names an item but the message names "Fill": the filter is looked up on the source
    // the item shows.
    a = call("GET", "/studio/engine/scenes/Main/items/1/filters/Nope/settings");
    check(a == R"({"error":{"code":"studio_no_filter","hint":"Refresh the list of filters.","message":"\"Fill\" has no filter called \"Nope\"."}} 404)",
          "no such item filter: " + a);
    // Scenes and sources share one set of names, so a source can't take the name of the scene
    // "Away".
    a = call("POST", kSources + "Fill/rename", R"({"name":"Away"})");
    check(a.starts_with(R"({"error":{"code":"studio_name_taken",)") && a.ends_with(" 409"), "a scene's name: " + a);
    a = call("POST", kSources + "Fill/rename", R"({"name":"Backdrop","vertical":true})");
    check(a == " 204", "renamed: " + a);
    // The item must follow the rename, so the old name has to be gone from the list as well as the
    // new one present.
    a = call("GET", "/studio/engine/scenes/Main/items");
    check(a.find(R"("name":"Backdrop")") != std::string::npos && a.find(R"("name":"Fill")") == std::string::npos,
          "the item shows the new name: " + a);
    a = call("POST", kSources + "Backdrop/rename", R"({"name":"Fill"})");
    check(a == " 204", "renamed back: " + a);

    // The break by hand, once a BRB scene is picked.
    a = call("POST", "/obs/brb", R"({"on":true})");
    check(a.starts_with(R"({"error":{"code":"no_brb_scene",)") && a.ends_with(" 422"), "no BRB scene: " + a);
    // The scene is picked straight on the engine. With it set, the next refusal can only come from
    // the wrong type of "on", not from a missing scene.
    core::ScenesConfig scenes;
    scenes.brb_scene = "Away";
    engine_->studio().set_scenes(scenes);
    a = call("POST", "/obs/brb", R"({"on":"yes"})");
    check(a.starts_with(R"({"error":{"code":"invalid",)") && a.ends_with(" 400"), "a word for on: " + a);
    a = call("POST", "/obs/brb", R"({"on":true})");
    check(a == R"({"on":true,"scene":"Away"} 200)", "break: " + a);
    // Ending the break goes back to "Main", the scene that was on before it.
    a = call("POST", "/obs/brb", R"({"on":false})");
    check(a == R"({"on":false,"scene":"Main"} 200)", "back: " + a);

    // The close runs in here, while the GTK main loop is still turning beside it.
    auto closed = run(host->close());
    check(closed && !closed->open, "closed");
  });
  // The loop ends first, then the serving task is stopped, then the engine shuts down, so no
  // request is taken on while the engine goes away. The verdict comes after all three.
  loop->end();
  server_.serve_task.abort();
  engine::engine_shutdown(*engine_);
  ASSERT_EQ(failure, "");
}

}  // namespace
}  // namespace corvalith::desktop
