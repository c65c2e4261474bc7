// The Studio's reads of this computer as a user reaches them: the real local
// server over the desktop's Studio host on a GTK main loop under an Xvfb of the
// test's own. The displays and the windows come from the X server, the output
// settings from the Studio's profile; the log is
// shown by a file manager on a session bus of the test's own, and when there is
// none the answer says why.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/testing/session_bus.hpp"
#include "base/json/json.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/server_shared.hpp"
#include "server/start/server_fixture.hpp"
#include "server/testing/peers.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

// Checks what the Studio's HTTP routes answer when a real DesktopStudio stands behind the test
// server. Each test starts GTK on its own X display, builds a GtkWindowLoop and a host over a
// temporary data folder, and puts the host in the engine's slot before it sends a request. The
// requests run beside the GTK main loop, and the first check that fails leaves its message in a
// string. That string is asserted after the loop has ended, the serve task is aborted and the
// engine is shut down, so a failed check still reaches the clean-up.
class DesktopStudioEngineReadsTest : public server::testing::ServerTest {};

TEST_F(DesktopStudioEngineReadsTest, DisplaysWindowsSettingsFollowAndTheLogComeFromThisComputer) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  // A titled window of another program, and one without a title that no capture can name.
  Display* x = XOpenDisplay(nullptr);
  // XOpenDisplay(nullptr) takes its display from the DISPLAY variable, so it comes after the GTK
  // set-up. A null result must stop the test, because the Xlib calls below would use it.
  ASSERT_NE(x, nullptr);
  const Window titled = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 100, 0, 0, 0);
  XStoreName(x, titled, "Notes - Editor");
  XMapWindow(x, titled);
  const Window untitled = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(x, untitled);
  // Xlib buffers its requests. XSync sends them and waits until the X server has handled them, so
  // both windows exist before the Studio looks for them over a connection of its own.
  XSync(x, False);

  store::testing::TempFolder data;
  // An ofstream creates no folders, so without this the log file below would silently not be
  // written.
  std::filesystem::create_directories(data.path() / "logs");
  // The stream is a temporary: it is closed at the end of the statement, and the line is on disk
  // before any request.
  std::ofstream(data.path() / "logs" / "corvalith.log") << "a line\n";
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  engine::set_studio_host(*engine_, host);
  const std::string token = session();
  // The answer is one string, the body followed by a space and the status. A 204 without a body
  // therefore reads " 204", and the checks below look at the end of the string for the status.
  auto call = [&](const std::string& method, const std::string& path) {
    return server::testing::curl_api(base_, token, method, path);
  };

  testing::SessionBus bus;
  ASSERT_FALSE(bus.address().empty());
  // An empty folder to stand in as the runtime folder. D-Bus clients may fall back to a socket
  // named "bus" there, and the real one could lead them to the desktop's own session bus.
  store::testing::TempFolder no_runtime;
  const char* runtime_was = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because a later setenv may invalidate the pointer that getenv gave. After
  // that the pointer only tells whether the variable was set.
  const std::string runtime = runtime_was != nullptr ? runtime_was : "";
  // Joined without percent-encoding, so it equals the reported address only while the folder's
  // path has no characters that a URI must escape.
  const std::string log_uri = "file://" + (data.path() / "logs" / "corvalith.log").string();

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    // check gives back its condition, so a step that later ones depend on can leave the body
    // early.
    auto check = testing::first_failure_into(failure);
    std::string a = call("GET", "/studio/engine/screens");
    check(a == R"([{"height":900,"index":0,"main":true,"name":"Display 1","width":1280}] 200)", "screens: " + a);
    a = call("GET", "/studio/engine/apps");
    check(a.find("\"Notes - Editor\"") != std::string::npos && a.ends_with(" 200"), "apps: " + a);
    // This searches the whole answer, so an empty string in any member fails it, not just an empty
    // title.
    check(a.find("\"\"") == std::string::npos, "an untitled window is no app: " + a);
    // No profile yet: the Studio's own defaults.
    a = call("GET", "/studio/engine/settings");
    // The comma after 30 belongs to the search: without it a rate such as 300 would match too.
    check(a.find(R"("fps":30,)") != std::string::npos && a.find(R"("width":1920)") != std::string::npos &&
              a.ends_with(" 200"),
          "settings: " + a.substr(0, 200));
    a = call("GET", "/studio/engine/vertical/follow");
    check(a == R"({"face":false,"found":false,"item":null,"on":false,"scene":null,"what":null} 200)", "follow: " + a);

    // No bus at all: the file manager can't be asked.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    ::setenv("XDG_RUNTIME_DIR", no_runtime.path().c_str(), 1);
    a = call("POST", "/studio/engine/log/show");
    check(a == R"({"error":{"code":"studio_failed","hint":"Check the settings and try again.",)"
               R"("message":"The log folder didn't open: there's no desktop session bus to ask a file manager."}} 422)",
          "no bus: " + a);
    // A bus where no file manager answers: the bus's own reason.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    a = call("POST", "/studio/engine/log/show");
    // The reason has to name the service that nobody owns on this bus, which tells this failure
    // from the one without a bus.
    check(a.find(R"("message":"The log folder didn't open: )") != std::string::npos &&
              a.find("FileManager1") != std::string::npos && a.ends_with(" 422"),
          "no file manager: " + a);
    if (!check(bus.start_file_manager(), "the fake file manager")) return;
    a = call("POST", "/studio/engine/log/show");
    check(a == " 204", "shown: " + a);
    // The whole list is compared: one call so far, and it names the log file itself rather than
    // its folder.
    check(bus.shown() == std::vector<std::string>{log_uri}, "the log file selected");
    std::filesystem::remove(data.path() / "logs" / "corvalith.log");
    a = call("POST", "/studio/engine/log/show");
    check(a.find("The log folder didn't open: there's no file at ") != std::string::npos && a.ends_with(" 422"),
          "no log yet: " + a);
    // The list still holds the one address from before, so the missing file was noticed without
    // showing anything.
    check(bus.shown().size() == 1, "nothing more shown");
  });
  loop->end();
  server_.serve_task.abort();
  engine::engine_shutdown(*engine_);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (runtime_was != nullptr) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  XDestroyWindow(x, titled);
  XDestroyWindow(x, untitled);
  XCloseDisplay(x);
  // This assertion comes last because ASSERT returns from the test at once and would skip the
  // clean-up above.
  ASSERT_EQ(failure, "");
}

// The statistics and the live captions as the Studio page reads them: nothing but
// the error before the Studio opens, then the open Studio's figures; captions stay
// off, and asking for them says why this computer can't listen.
TEST_F(DesktopStudioEngineReadsTest, StatisticsAndCaptionsOfTheOpenStudio) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  engine::set_studio_host(*engine_, host);
  const std::string token = session();
  auto call = [&](const std::string& method, const std::string& path, const std::string& body = "") {
    return server::testing::curl_api(base_, token, method, path, body);
  };

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    std::string a = call("GET", "/studio/engine/stats");
    // The host is already in its slot here but hasn't been opened, and that state alone gives the
    // 409.
    check(a.find(R"("message":"Start the Studio first.")") != std::string::npos && a.ends_with(" 409"),
          "stats while closed: " + a);
    // Both levels matter: the call has to yield a result, and that result has to say the Studio is
    // open.
    auto opened = run(host->ensure_open());
    if (!check(opened && opened->open, "open")) return;

    a = call("GET", "/studio/engine/stats");
    if (!check(a.ends_with(" 200"), "stats: " + a)) return;
    // Cuts off the four characters of " 200", which the check above has just confirmed, and parses
    // the rest as JSON.
    auto stats = json::parse_value(a.substr(0, a.size() - 4));
    if (!check(stats.has_value() && stats->is_object(), "stats are an object: " + a)) return;
    const json::Value doc = *stats;
    check(doc["canvas"] == json::Value{{"fps", 30}, {"height", 1080}, {"width", 1920}}, "canvas: " + a);
    check(doc["collection_id"] == "Untitled" && doc["profile_id"] == "Untitled", "library names: " + a);
    // The media engine starts with the first output; until then it has no figures.
    check(doc["engine"] == json::Value::object(), "no engine yet: " + a);
    check(doc["disk_free_mb"].is_number_unsigned() && doc["disk_free_mb"].get<std::uint64_t>() > 0, "disk: " + a);
    check(doc["history"] == json::Value{{"redo", nullptr}, {"undo", nullptr}}, "history: " + a);
    for (const char* idle : {"stream", "recording", "record", "replay", "virtualcam", "ndi", "vertical_stream",
                             "light_stream"}) {
      // A null member differs from a missing one: the idle outputs must be present with null,
      // while sidechain_cycles below must not be there at all.
      check(doc.contains(idle) && doc[idle].is_null(), std::string(idle) + " idle: " + a);
    }
    check(!doc.contains("sidechain_cycles"), "no sound loops: " + a);

    // Turning the replay on is what starts the media engine, so the empty engine object seen
    // before now has figures.
    a = call("POST", "/studio/engine/replay", R"({"on":true})");
    if (!check(a.ends_with(" 200"), "replay on: " + a)) return;
    a = call("GET", "/studio/engine/stats");
    stats = json::parse_value(a.substr(0, a.size() - 4));
    if (!check(stats.has_value() && stats->is_object() && a.ends_with(" 200"), "stats with the replay: " + a)) return;
    check((*stats)["replay"] == json::Value{{"active", true}, {"error", nullptr}, {"last", nullptr}}, "replay: " + a);
    const auto& engine = (*stats)["engine"];
    // The window is 60 seconds long and has one entry for each of them.
    check(engine.contains("fps") && engine.contains("frames") && engine["missed_recent"]["window_s"] == 60 &&
              engine["missed_recent"]["per_second"].size() == 60,
          "engine figures: " + a);
    a = call("POST", "/studio/engine/replay", R"({"on":false})");
    check(a.ends_with(" 200"), "replay off: " + a);

    a = call("GET", "/studio/engine/captions");
    check(a.starts_with(R"({"access":"unsupported",)") && a.find(R"("on":false)") != std::string::npos &&
              a.ends_with(" 200"),
          "captions: " + a);
    a = call("PUT", "/studio/engine/captions", R"({"on":true,"engine":"apple","source":"Mic"})");
    check(a.find(R"("code":"captions_unavailable")") != std::string::npos &&
              a.find("Live captions work on a Mac for now.") != std::string::npos && a.ends_with(" 422"),
          "captions on: " + a);
    // Switching captions off is accepted even where switching them on is refused.
    a = call("PUT", "/studio/engine/captions", R"({"on":false})");
    check(a.find(R"("on":false)") != std::string::npos && a.ends_with(" 200"), "captions off: " + a);
  });
  loop->end();
  server_.serve_task.abort();
  engine::engine_shutdown(*engine_);
  ASSERT_EQ(failure, "");
}

// A save whose shortcuts the system refuses still saves, and its answer names them.
TEST_F(DesktopStudioEngineReadsTest, ASaveNamesTheShortcutsItCouldntTake) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  std::vector<std::map<std::string, std::string>> given;
  host->set_shortcut_registrar([&given](const std::map<std::string, std::string>& hotkeys) {
    given.push_back(hotkeys);
    return hotkeys.contains("record") ? std::vector<std::string>{"Nope+Nope", "Ctrl+F9"} : std::vector<std::string>{};
  });
  engine::set_studio_host(*engine_, host);
  const std::string token = session();
  auto put = [&](const std::string& body) {
    return server::testing::curl_api(base_, token, "PUT", "/studio/engine/settings", body);
  };

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    std::string a = put(R"({"hotkeys":{"record":"Ctrl+F9|Nope+Nope","screenshot":"Ctrl+F8"}})");
    // The names come in the registrar's order, Nope+Nope first, though the setting lists Ctrl+F9
    // first. So the sentence is built from the registrar's answer and not from the saved text.
    check(a.find("These shortcuts are used by another app or aren't valid here: Nope+Nope, Ctrl+F9.") !=
                  std::string::npos && a.ends_with(" 200"),
          "refused: " + a);
    check(a.find(R"("record":"Ctrl+F9|Nope+Nope")") != std::string::npos, "the shortcuts saved as given: " + a);
    // This map has no "record". The registrar would refuse again if the earlier entry were still
    // passed on, so the clean answer shows that a save replaces the hotkeys rather than adding to
    // them.
    a = put(R"({"hotkeys":{"screenshot":"Ctrl+F8"}})");
    check(a.find("These shortcuts") == std::string::npos && a.ends_with(" 200"), "all taken: " + a);
  });
  loop->end();
  server_.serve_task.abort();
  engine::engine_shutdown(*engine_);
  ASSERT_EQ(failure, "");
  // One registration per save. It is an ASSERT because the next line reads the first entry.
  ASSERT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0].at("record"), "Ctrl+F9|Nope+Nope");
}

}  // namespace
}  // namespace corvalith::desktop
