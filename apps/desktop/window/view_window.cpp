#include "apps/desktop/window/view_window.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/desktop/window/main_window.hpp"
#include "apps/desktop/window/view_tracking.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine_error.hpp"
// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace corvalith::desktop {

namespace {

GtkWidget* main_widget() {
  auto* window = main_gtk_window();
  return window != nullptr ? GTK_WIDGET(window) : nullptr;
}

Display* toolkit_display(GtkWidget* widget) { return gdk_x11_display_get_xdisplay(gtk_widget_get_display(widget)); }

class X11View final : public studio::ViewWindow {
 public:
  X11View(GtkWidget* main, ::Window window, Display* own) : main_(main), window_(window), own_(own) {}
  X11View(const X11View&) = delete;
  X11View& operator=(const X11View&) = delete;

  // The drawing stops first, then the window goes, then the engine's connection.
  ~X11View() override {
    if (engine_ && key_) engine_->stop_view_worker(*key_);
    if (cursor_ != nullptr) g_object_unref(cursor_);
    if (main_window_exists()) {
      XDestroyWindow(toolkit_display(main_), window_);
      XFlush(toolkit_display(main_));
    }
    if (own_ != nullptr) XCloseDisplay(own_);
  }

  [[nodiscard]] ziroraraz::ViewKey key() const override { return key_.value_or(0); }

  void place(const studio::ViewPixels& at) override {
    if (!main_window_exists()) return;
    Display* d = toolkit_display(main_);
    const auto [left, top] = main_page_origin();
    XMoveResizeWindow(d, window_, left + at.x, top + at.y, static_cast<unsigned>(std::max(at.w, 1)),
                      static_cast<unsigned>(std::max(at.h, 1)));
    XRectangle whole{0, 0, static_cast<unsigned short>(std::clamp(at.w, 1, 65535)),
                     static_cast<unsigned short>(std::clamp(at.h, 1, 65535))};
    XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, &whole, 1, ShapeSet, Unsorted);
    std::vector<XRectangle> cuts;
    for (const auto& c : at.cuts) {
      if (c.w <= 0 || c.h <= 0) continue;
      cuts.push_back({static_cast<short>(std::clamp(c.x, -32768, 32767)), static_cast<short>(std::clamp(c.y, -32768, 32767)),
                      static_cast<unsigned short>(std::min(c.w, 65535)), static_cast<unsigned short>(std::min(c.h, 65535))});
    }
    if (!cuts.empty()) {
      XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, cuts.data(), static_cast<int>(cuts.size()),
                              ShapeSubtract, Unsorted);
    }
    if (at.shown) {
      XMapRaised(d, window_);
    } else {
      XUnmapWindow(d, window_);
    }
  }

  void set_cursor(std::string_view css_name) override {
    if (!main_window_exists()) return;
    GdkDisplay* display = gtk_widget_get_display(main_);
    GdkCursor* cursor = gdk_cursor_new_from_name(display, std::string(view_cursor_name(css_name)).c_str());
    if (cursor == nullptr) cursor = gdk_cursor_new_from_name(display, "default");
    if (cursor == nullptr) return;
    XDefineCursor(toolkit_display(main_), window_, gdk_x11_cursor_get_xcursor(cursor));
    XFlush(toolkit_display(main_));
    if (cursor_ != nullptr) g_object_unref(cursor_);
    cursor_ = cursor;
  }

  void drawn_by(std::shared_ptr<ziroraraz::MediaEngine> engine, ziroraraz::ViewKey key) {
    engine_ = std::move(engine);
    key_ = key;
  }
  [[nodiscard]] Display* own() const { return own_; }
  [[nodiscard]] ::Window window() const { return window_; }

 private:
  GtkWidget* main_;
  ::Window window_;
  Display* own_;
  std::shared_ptr<ziroraraz::MediaEngine> engine_;
  std::optional<ziroraraz::ViewKey> key_;
  GdkCursor* cursor_ = nullptr;
};

std::expected<std::unique_ptr<studio::ViewWindow>, std::string> open_x11_view(studio::ViewOpen asked) {
  GtkWidget* main = main_widget();
  if (main == nullptr || !main_window_exists()) return std::unexpected(std::string(studio::kMainWindowNotOpen));
  GdkWindow* surface = gtk_widget_get_window(main);
  if (surface == nullptr || !GDK_IS_X11_WINDOW(surface)) return std::unexpected(std::string(studio::kViewNotMade));
  Display* d = toolkit_display(main);
  const auto [left, top] = main_page_origin();
  const auto& at = asked.at;
  const ::Window window = XCreateSimpleWindow(d, gdk_x11_window_get_xid(surface), left + at.x, top + at.y,
                                              static_cast<unsigned>(std::max(at.w, 1)),
                                              static_cast<unsigned>(std::max(at.h, 1)), 0, 0, 0);
  if (window == 0) return std::unexpected(std::string(studio::kViewNotMade));
  XSync(d, False);
  // The engine presents from its own thread: it gets a connection of its own.
  Display* own = XOpenDisplay(DisplayString(d));
  auto view = std::make_unique<X11View>(main, window, own);
  if (own == nullptr) return std::unexpected(std::string(studio::kViewNotMade));
  auto key = asked.engine->start_preview(ziroraraz::PreviewWindow{own, window}, static_cast<std::uint32_t>(at.w),
                                         static_cast<std::uint32_t>(at.h), asked.canvas_width, asked.canvas_height,
                                         asked.scene);
  if (!key) return std::unexpected(std::string(studio::kViewNotDrawn) + ziroraraz::engine_error_text(key.error()));
  view->drawn_by(asked.engine, *key);
  return view;
}

}  // namespace

std::string_view view_cursor_name(std::string_view css_name) {
  struct Family {
    std::string_view shown;
    std::array<std::string_view, 4> names;
  };
  static constexpr std::array<Family, 8> kFamilies{{
      {"move", {"move", "grab", "grabbing", "all-scroll"}},
      {"text", {"text", "", "", ""}},
      {"pointer", {"pointer", "", "", ""}},
      {"not-allowed", {"no-drop", "not-allowed", "", ""}},
      {"crosshair", {"crosshair", "", "", ""}},
      {"ns-resize", {"n-resize", "s-resize", "ns-resize", "row-resize"}},
      {"ew-resize", {"e-resize", "w-resize", "ew-resize", "col-resize"}},
      {"nwse-resize", {"nw-resize", "se-resize", "nwse-resize", ""}},
  }};
  if (css_name.empty()) return "default";
  for (const auto& family : kFamilies) {
    if (std::find(family.names.begin(), family.names.end(), css_name) != family.names.end()) return family.shown;
  }
  if (css_name == "ne-resize" || css_name == "sw-resize" || css_name == "nesw-resize") return "nesw-resize";
  return "default";
}

studio::ViewWindowLayer gtk_view_window_layer() {
  studio::ViewWindowLayer layer;
  layer.main_window_open = [] { return main_window_exists() && main_widget() != nullptr; };
  layer.scale_factor = []() -> std::optional<double> {
    GtkWidget* main = main_widget();
    if (main == nullptr) return std::nullopt;
    const int scale = gtk_widget_get_scale_factor(main);
    if (scale <= 0) return std::nullopt;
    return static_cast<double>(scale);
  };
  layer.open = open_x11_view;
  layer.sync = [] {
    if (GtkWidget* main = main_widget(); main != nullptr) XFlush(toolkit_display(main));
  };
  layer.run_in_page = [](const std::string& script) { return run_in_main_window(script); };
  layer.inner_size = []() -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
    GtkWidget* main = main_widget();
    if (main == nullptr) return std::nullopt;
    int w = 0;
    int h = 0;
    gtk_window_get_size(GTK_WINDOW(main), &w, &h);
    const int scale = std::max(gtk_widget_get_scale_factor(main), 1);
    return std::pair{static_cast<std::uint32_t>(std::max(w, 0) * scale),
                     static_cast<std::uint32_t>(std::max(h, 0) * scale)};
  };
  layer.in_move_size = main_window_in_move_size;
  layer.poll_drag = poll_window_drag;
  layer.announce_drag = announce_view_drag;
  layer.after = run_after;
  return layer;
}

}  // namespace corvalith::desktop
