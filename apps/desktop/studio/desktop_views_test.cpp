// The Studio's preview over the main window, as the page reaches it: the real
// local server over the desktop's Studio host on a GTK main loop under an Xvfb
// of the test's own. The placement goes through the route; the view is an X
// child of the main window at the asked box, and the engine draws into it.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/system/deep_link.hpp"
#include "apps/desktop/window/main_window.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/start/server_fixture.hpp"
#include "server/testing/peers.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "ziroraraz/engine/media_engine.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include <gdk/gdkx.h>
#include "apps/desktop/testing/fake_http.hpp"
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

const std::string kCollection =
    R"({"current_program_scene":"Main","current_scene":"Main","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",)"
    R"("settings":{"color":4278190335,"width":320,"height":180}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}}]})";

template <typename F>
bool eventually(F&& done) {
  for (int i = 0; i < 250; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool mapped = false;
  friend bool operator==(const Box&, const Box&) = default;
};

// The main window's X children as the server has them.
std::vector<Box> children_of(Display* d, Window parent) {
  Window root = 0;
  Window up = 0;
  Window* kids = nullptr;
  unsigned n = 0;
  std::vector<Box> out;
  if (XQueryTree(d, parent, &root, &up, &kids, &n) == 0) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, kids[i], &a) != 0) {
      out.push_back({a.x, a.y, a.width, a.height, a.map_state == IsViewable});
    }
  }
  if (kids != nullptr) XFree(kids);
  return out;
}

std::vector<Window> child_windows(Display* d, Window parent) {
  Window root = 0;
  Window up = 0;
  Window* kids = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, parent, &root, &up, &kids, &n) == 0) return out;
  out.assign(kids, kids + n);
  if (kids != nullptr) XFree(kids);
  return out;
}

// Red, green and blue of one pixel of a window; black when it can't be read.
std::array<unsigned, 3> pixel_at(Display* d, Window w, int x, int y) {
  if (w == 0) return {0, 0, 0};
  XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return {0, 0, 0};
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return {static_cast<unsigned>((p >> 16) & 0xFF), static_cast<unsigned>((p >> 8) & 0xFF),
          static_cast<unsigned>(p & 0xFF)};
}

bool has_child(Display* d, Window parent, const Box& want) {
  for (const auto& b : children_of(d, parent)) {
    if (b == want) return true;
  }
  return false;
}

class DesktopViewsTest : public server::testing::ServerTest {};

TEST_F(DesktopViewsTest, ThePreviewPlacedThroughTheRouteIsDrawnAtItsBox) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  testing::write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", kCollection);
  testing::write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                             R"({"width":320,"height":180,"fps":30})");
  store::save_studio_library(data.path(), store::default_library());
  ASSERT_TRUE(store::wait_for_saves(5s));
  store::testing::TempFolder config;  // the window state goes here, not to the user's
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  testing::FakeHttp page;
  page.put("/app/", "<!doctype html><body style='margin:0;background:#fff'></body>", "text/html");

  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  engine::set_studio_host(*engine_, host);
  const std::string base = "http://127.0.0.1:" + std::to_string(server_.port) + "/api/v1";
  const std::string token = session();
  auto put = [&](const std::string& path, const std::string& body) {
    return server::testing::run_command("curl -s -S --max-time 20 -o - -w ' %{http_code}' -X PUT -H 'Authorization: Bearer " +
                                        token + "' -H 'Content-Type: application/json' --data-binary '" + body +
                                        "' '" + base + path + "'")
        .output;
  };
  // The view's drawing count, read on the window's thread.
  auto frames = [&] {
    auto read = run(studio::run_studio_task(*loop, [](studio::StudioState& s) -> std::uint64_t {
      auto& view = s.views.preview.view;
      return view ? view->engine->view_frames_shown(view->key).value_or(0) : 0;
    }));
    return read ? *read : 0;
  };

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    check(put("/studio/engine/preview", R"({"rect":{"x":40,"y":30,"w":320,"h":180}})").find("The Corvalith window isn't open.") !=
              std::string::npos,
          "no window yet");
    const DesktopState state{page.base(), "tok", nullptr};
    PendingDeepLink pending;
    Window main = 0;
    (void)loop->post([&] {
      open_main_window(&state, pending);
      gtk_widget_realize(GTK_WIDGET(main_gtk_window()));
      main = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(main_gtk_window())));
    });
    if (!check(eventually([&] { return main != 0; }), "the main window")) return;
    const auto early = put("/studio/engine/preview", R"({"rect":{"x":40,"y":30,"w":320,"h":180}})");
    check(early.find("Start the Studio first.") != std::string::npos && early.ends_with(" 409"), "closed: " + early);
    auto opened = run(host->ensure_open());
    if (!check(opened && opened->open, "open")) return;

    // The placement kept from before the open built the view at the open.
    Display* d = gtk.x().display();
    check(eventually([&] { return has_child(d, main, {40, 30, 320, 180, true}); }), "the view sits at the box");
    check(eventually([&] { return frames() > 2; }), "the engine draws into the view");
    // A pick draws the item's frame with its handles: the top edge's middle handle
    // turns from the red fill to the frame's orange.
    auto handle_is_orange = [&] {
      Window view = 0;
      for (Window w : child_windows(d, main)) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, w, &a) != 0 && a.x == 40 && a.y == 30 && a.map_state == IsViewable) view = w;
      }
      const auto [r, g, b] = pixel_at(d, view, 160, 2);
      return r > 200 && g > 50 && g < 140 && b < 90;
    };
    check(!handle_is_orange(), "nothing picked yet");
    check(put("/studio/engine/preview/selection", R"({"scene":"Main","id":1})") == " 204", "picked");
    check(eventually(handle_is_orange), "the picked item's frame is drawn");

    const auto moved = put("/studio/engine/preview",
                           R"({"rect":{"x":100,"y":60,"w":160,"h":90,"holes":[{"x":100,"y":60,"w":20,"h":20}]}})");
    check(moved == " 204", "moved: " + moved);
    check(eventually([&] { return has_child(d, main, {100, 60, 160, 90, true}); }), "the view moved");
    const auto faded = put("/studio/engine/preview", R"({"rect":{"x":100,"y":60,"w":160,"h":90,"opacity":0.01}})");
    check(faded == " 204" && eventually([&] { return has_child(d, main, {100, 60, 160, 90, false}); }),
          "a faded view is unmapped");
    check(put("/studio/engine/preview/cursor", R"({"cursor":"grab"})") == " 204", "the cursor");

    check(put("/studio/engine/preview", "{}") == " 204", "withdrawn");
    check(eventually([&] { return children_of(d, main).empty() || !has_child(d, main, {100, 60, 160, 90, false}); }),
          "the view's window is gone");
    auto closed = run(host->close());
    check(closed && !closed->open, "closed");
    (void)loop->post([] { destroy_main_window(); });
  });
  loop->end();
  server_.serve_task.abort();
  engine::engine_shutdown(*engine_);
  EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace corvalith::desktop
