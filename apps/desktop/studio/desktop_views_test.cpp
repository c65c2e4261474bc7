// The Studio's preview over the main window, as the page reaches it: the real
// local server over the desktop's Studio host on a GTK main loop under an Xvfb
// of the test's own. The placement goes through the route; the view is an X
// child of the main window at the asked box, and the engine draws into it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/system/deep_link.hpp"
#include "apps/desktop/window/main_window.hpp"
#include "base/testing/scoped_env.hpp"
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
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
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

// The main window's mapped child at (x, y), its top-left corner.
Window view_at(Display* d, Window parent, int x, int y) {
  for (Window w : child_windows(d, parent)) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) != 0 && a.x == x && a.y == y && a.map_state == IsViewable) return w;
  }
  return 0;
}

// Whether the window's shape holds its pixel (x, y): a pixel of a hole does not.
bool in_shape(Display* d, Window w, int x, int y) {
  int count = 0;
  int ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
  bool in = false;
  for (int i = 0; i < count; ++i) {
    const auto& r = rects[i];
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) in = true;
  }
  if (rects != nullptr) XFree(rects);
  return in;
}

int shape_notices(Display* d, int shape_event) {
  XSync(d, False);
  int n = 0;
  XEvent e;
  while (XCheckTypedEvent(d, shape_event + ShapeNotify, &e)) ++n;
  return n;
}

// The page's record of what reached `__corvalithPreviewInput`, in the order of
// the calls: each call asks the page's server for "/seen/<n>/<members>".
constexpr const char* kPreviewPage =
    "<!doctype html><body style='margin:0;background:#fff'><script>let n = 0;"
    "window.__corvalithPreviewInput = (e) => { n += 1; fetch('/seen/' + n + '/' + [e.kind, e.button, e.buttons, "
    "e.x, e.y, e.dx, e.dy, +e.shift, +e.ctrl, +e.alt].join('/') + '/' + Object.keys(e).join('.')); };"
    "</script></body>";

std::vector<std::string> seen_inputs(const testing::FakeHttp& page) {
  std::map<int, std::string> calls;
  for (const auto& path : page.asked()) {
    if (!path.starts_with("/seen/")) continue;
    const auto slash = path.find('/', 6);
    calls[std::stoi(path.substr(6, slash - 6))] = path.substr(slash + 1);
  }
  std::vector<std::string> out;
  for (auto& [n, call] : calls) out.push_back(std::move(call));
  return out;
}

class DesktopViewsTest : public server::testing::ServerTest {
 protected:
  // A saved library whose collection is the preview page's small scene at 320x180.
  static void write_small_studio(const std::filesystem::path& data) {
    testing::write_studio_file(data, store::LibraryKind::Collections, "untitled", kCollection);
    testing::write_studio_file(data, store::LibraryKind::Profiles, "untitled",
                               R"({"width":320,"height":180,"fps":30})");
    store::save_studio_library(data, store::default_library());
  }
  // A PUT through the loopback server; the body and the status code after it.
  std::string put_as(const std::string& token, const std::string& path, const std::string& body) {
    return server::testing::curl_api(base_, token, "PUT", path, body);
  }
};

TEST_F(DesktopViewsTest, ThePreviewPlacedThroughTheRouteIsDrawnAtItsBox) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  write_small_studio(data.path());
  ASSERT_TRUE(store::wait_for_saves(5s));
  store::testing::TempFolder config;  // the window state goes here, not to the user's
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  testing::FakeHttp page;
  page.put("/app/", kPreviewPage, "text/html");

  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  engine::set_studio_host(*engine_, host);
  const std::string token = session();
  auto put = [&](const std::string& path, const std::string& body) { return put_as(token, path, body); };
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
    check(put("/studio/engine/preview", R"({"rect":{"x":40,"y":30,"w":320,"h":180}})")
                  .find("The Corvalith window isn't open.") != std::string::npos,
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

    // The pointer over the preview reaches the page's function in page pixels.
    check(eventually([] { return main_window_loaded(); }), "the page loaded");
    const Window shown = view_at(d, main, 40, 30);
    int vx = 0;
    int vy = 0;
    Window child = 0;
    XTranslateCoordinates(d, shown, DefaultRootWindow(d), 0, 0, &vx, &vy, &child);
    auto move_to = [&](int x, int y) { XTestFakeMotionEvent(d, -1, x, y, 0); };
    auto button = [&](unsigned b, bool down) { XTestFakeButtonEvent(d, b, down ? True : False, 0); };
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    move_to(vx - 20, vy - 20);
    move_to(vx + 10, vy + 20);
    for (int click = 0; click < 2; ++click) {
      button(1, true);
      button(1, false);
    }
    button(1, true);
    button(3, true);
    button(1, false);
    button(3, false);
    button(4, true);
    button(4, false);
    XTestFakeKeyEvent(d, shift, True, 0);
    move_to(vx + 12, vy + 20);
    XTestFakeKeyEvent(d, shift, False, 0);
    move_to(vx - 20, vy - 20);
    // A drag out of the view stays with it until the button is let go.
    move_to(vx + 10, vy + 20);
    button(1, true);
    move_to(vx - 20, vy - 20);
    button(1, false);
    XFlush(d);
    const std::string keys = "/kind.button.buttons.x.y.dx.dy.shift.ctrl.alt";
    const std::vector<std::string> want{
        "move/0/0/50/50/0/0/0/0/0" + keys,  "down/0/1/50/50/0/0/0/0/0" + keys,     "up/0/0/50/50/0/0/0/0/0" + keys,
        "down/0/1/50/50/0/0/0/0/0" + keys,  "dblclick/0/1/50/50/0/0/0/0/0" + keys, "up/0/0/50/50/0/0/0/0/0" + keys,
        "down/0/1/50/50/0/0/0/0/0" + keys,  "down/2/3/50/50/0/0/0/0/0" + keys,     "up/0/2/50/50/0/0/0/0/0" + keys,
        "up/2/0/50/50/0/0/0/0/0" + keys,    "wheel/0/0/50/50/0/-100/0/0/0" + keys, "move/0/0/52/50/0/0/1/0/0" + keys,
        "leave/0/0/40/30/0/0/0/0/0" + keys, "move/0/0/50/50/0/0/0/0/0" + keys,     "down/0/1/50/50/0/0/0/0/0" + keys,
        "move/0/1/20/10/0/0/0/0/0" + keys,  "up/0/0/20/10/0/0/0/0/0" + keys,       "leave/0/0/40/30/0/0/0/0/0" + keys,
    };
    std::vector<std::string> got;
    const bool reached = eventually([&] {
      got = seen_inputs(page);
      return got.size() >= want.size();
    });
    check(
        reached && got == want, "the page's reports: " + [&] {
          std::string all;
          for (const auto& g : got) all += g + " | ";
          return all;
        }());

    const auto moved =
        put("/studio/engine/preview",
            R"({"rect":{"x":100,"y":60,"w":160,"h":90,"holes":[{"x":100,"y":60,"w":20,"h":20,"r":8}]}})");
    check(moved == " 204", "moved: " + moved);
    check(eventually([&] { return has_child(d, main, {100, 60, 160, 90, true}); }), "the view moved");
    // The hole's corners are rounded: the view keeps its own corner pixel, the hole's middle is cut.
    const Window holed = view_at(d, main, 100, 60);
    check(eventually(
              [&] { return in_shape(d, holed, 0, 0) && !in_shape(d, holed, 10, 10) && in_shape(d, holed, 30, 10); }),
          "a rounded hole");
    // The same holes again change nothing; other holes are cut once.
    int shape_event = 0;
    int shape_error = 0;
    check(XShapeQueryExtension(d, &shape_event, &shape_error) != 0, "the shape extension");
    XShapeSelectInput(d, holed, ShapeNotifyMask);
    auto with_hole = [&](int x) {
      return put("/studio/engine/preview", R"({"rect":{"x":100,"y":60,"w":160,"h":90,"holes":[{"x":)" +
                                               std::to_string(x) + R"(,"y":60,"w":20,"h":20,"r":8}]}})");
    };
    (void)shape_notices(d, shape_event);
    check(with_hole(140) == " 204", "a hole moved");
    check(eventually([&] { return !in_shape(d, holed, 50, 10); }), "the moved hole");
    const int once = shape_notices(d, shape_event);
    check(with_hole(140) == " 204" && with_hole(180) == " 204", "the same hole, then another");
    check(eventually([&] { return !in_shape(d, holed, 90, 10); }), "the other hole");
    check(once > 0 && shape_notices(d, shape_event) == once, "the same holes are not cut again");
    const auto faded = put("/studio/engine/preview", R"({"rect":{"x":100,"y":60,"w":160,"h":90,"opacity":0.01}})");
    check(faded == " 204" && eventually([&] {
            return has_child(d, main, {100, 60, 160, 90, false});
          }),
          "a faded view is unmapped");
    check(put("/studio/engine/preview/cursor", R"({"cursor":"grab"})") == " 204", "the cursor");

    check(put("/studio/engine/preview", "{}") == " 204", "withdrawn");
    check(eventually([&] {
            return children_of(d, main).empty() || !has_child(d, main, {100, 60, 160, 90, false});
          }),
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

// At a display scale of 2 the picked item's handles are drawn in page pixels, where
// the page looks for them: the turning handle of an item that fills the canvas sits
// 24 page pixels (48 device pixels) below its top edge's middle, on the item.
TEST_F(DesktopViewsTest, AtScaleTwoTheTurningHandleIsDrawnWhereThePageLooksForIt) {
  base::testing::ScopedEnv scale("GDK_SCALE", "2");
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  write_small_studio(data.path());
  ASSERT_TRUE(store::wait_for_saves(5s));
  store::testing::TempFolder config;
  base::testing::ScopedEnv config_home("XDG_CONFIG_HOME", config.path().c_str());
  testing::FakeHttp page;
  page.put("/app/", kPreviewPage, "text/html");

  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  engine::set_studio_host(*engine_, host);
  const std::string token = session();
  auto put = [&](const std::string& path, const std::string& body) { return put_as(token, path, body); };

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    const DesktopState state{page.base(), "tok", nullptr};
    PendingDeepLink pending;
    Window main = 0;
    (void)loop->post([&] {
      open_main_window(&state, pending);
      gtk_widget_realize(GTK_WIDGET(main_gtk_window()));
      main = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(main_gtk_window())));
    });
    if (!check(eventually([&] { return main != 0; }), "the main window")) return;
    auto opened = run(host->ensure_open());
    if (!check(opened && opened->open, "open")) return;
    // A page box of 160 x 90 at (20, 20): the view is 320 x 180 device pixels, one a canvas pixel.
    check(put("/studio/engine/preview", R"({"rect":{"x":20,"y":20,"w":160,"h":90}})") == " 204", "placed");
    Display* d = gtk.x().display();
    check(eventually([&] { return has_child(d, main, {40, 40, 320, 180, true}); }), "the view at twice the box");
    auto orange = [&](int x, int y) {
      const auto [r, g, b] = pixel_at(d, view_at(d, main, 40, 40), x, y);
      return r > 200 && g > 50 && g < 140 && b < 90;
    };
    auto red = [&](int x, int y) {
      const auto [r, g, b] = pixel_at(d, view_at(d, main, 40, 40), x, y);
      return r > 200 && g < 40 && b < 40;
    };
    check(eventually([&] { return red(165, 48); }), "the fill is drawn");
    check(put("/studio/engine/preview/selection", R"({"scene":"Main","id":1})") == " 204", "picked");
    // The handle's square is 16 device pixels across, its stem 4: beside the stem, the
    // square is orange and the fill between it and the top edge's handle stays red.
    check(eventually([&] { return orange(165, 48); }), "the turning handle, 48 device pixels down");
    check(red(165, 30) && red(165, 60), "the fill around it");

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
