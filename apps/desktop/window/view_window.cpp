/*
 * Opens X11 child windows for the Studio's views and keeps each one placed, shaped and, for the
 * preview, connected to an input callback. gtk_view_window_layer hands out the callbacks; its open
 * makes the window, a second X connection and the engine's preview, held together by an X11View
 * until its destructor. Window requests go over the toolkit's connection and place does not flush
 * them, so a batch of placements needs the layer's sync afterwards. Pointer events come back over
 * that same connection, where view_events catches them and passes them to the view as PointerEvent
 * values.
 */
#include "apps/desktop/window/view_window.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/desktop/window/main_window.hpp"
#include "apps/desktop/window/preview_input.hpp"
#include "apps/desktop/window/view_pointer.hpp"
#include "apps/desktop/window/view_region.hpp"
#include "apps/desktop/window/view_tracking.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine_error.hpp"
// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace corvalith::desktop {

namespace {

GtkWidget* main_widget() {
  auto* window = main_gtk_window();
  return window != nullptr ? GTK_WIDGET(window) : nullptr;
}

Display* toolkit_display(GtkWidget* widget) { return gdk_x11_display_get_xdisplay(gtk_widget_get_display(widget)); }

constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask;

// Starts from DoubleClickRule's own defaults and replaces a value only by a usable one: a time
// must be above zero, while a distance of zero is accepted.
DoubleClickRule toolkit_double_click() {
  DoubleClickRule rule;
  if (GtkSettings* settings = gtk_settings_get_default(); settings != nullptr) {
    gint time_ms = 0;
    gint distance = 0;
    g_object_get(settings, "gtk-double-click-time", &time_ms, "gtk-double-click-distance", &distance, nullptr);
    if (time_ms > 0) rule.time_ms = static_cast<std::uint32_t>(time_ms);
    if (distance >= 0) rule.distance = distance;
  }
  return rule;
}

// Sees the toolkit connection's events before GDK, which knows nothing of the
// views' windows and would drop them; one filter per view, given the view.
GdkFilterReturn view_events(GdkXEvent* native, GdkEvent*, gpointer view);

// Takes over the window and the second connection on construction, so open_x11_view can return
// early at a later step and leave their release to the destructor. main_ is only borrowed; place
// and set_cursor do nothing once the main window is gone.
class X11View final : public studio::ViewWindow {
 public:
  X11View(GtkWidget* main, ::Window window, Display* own) : main_(main), window_(window), own_(own) {}
  X11View(const X11View&) = delete;
  X11View& operator=(const X11View&) = delete;

  // The drawing stops first, then the window goes, then the engine's connection.
  ~X11View() override {
    // The filter holds this object as a bare pointer, so it has to go before the object does.
    if (filtered_) gdk_window_remove_filter(nullptr, view_events, this);
    if (engine_ && key_) engine_->stop_view_worker(*key_);
    // The toolkit's display is reached through main_, so these calls need the main window; X
    // destroys child windows along with their parent.
    if (main_window_exists()) {
      Display* d = toolkit_display(main_);
      if (cursor_ != 0) XFreeCursor(d, cursor_);
      XDestroyWindow(d, window_);
      XFlush(d);
    }
    if (own_ != nullptr) XCloseDisplay(own_);
  }

  [[nodiscard]] ziroraraz::ViewKey key() const override { return key_.value_or(0); }

  void place(const studio::ViewPixels& at) override {
    if (!main_window_exists()) return;
    Display* d = toolkit_display(main_);
    // X wants coordinates within the main window, while pointer_ keeps those within the page: with
    // the page's origin at (0, 40) and a view at (10, 20), X gets (10, 60) and pointer_ keeps (10,
    // 20).
    const auto [left, top] = main_page_origin();
    pointer_.left = at.x;
    pointer_.top = at.y;
    XMoveResizeWindow(d, window_, left + at.x, top + at.y, static_cast<unsigned>(std::max(at.w, 1)),
                      static_cast<unsigned>(std::max(at.h, 1)));
    // Cut before mapping, so that a window does not show up whole for a moment over the page's
    // holes.
    shape(d, view_region(at));
    if (at.shown) {
      // Raises as well as maps, so of several overlapping views the one placed last lies on top.
      XMapRaised(d, window_);
    } else {
      XUnmapWindow(d, window_);
    }
  }

  void set_cursor(std::string_view css_name) override {
    if (!main_window_exists()) return;
    Display* d = toolkit_display(main_);
    const Cursor cursor = XCreateFontCursor(d, view_cursor_shape(css_name));
    if (cursor == 0) return;
    XDefineCursor(d, window_, cursor);
    XFlush(d);
    // The old cursor is freed only once the new one is in place; when creation fails above, the
    // old one stays in use.
    if (cursor_ != 0) XFreeCursor(d, cursor_);
    cursor_ = cursor;
  }

  void drawn_by(std::shared_ptr<ziroraraz::MediaEngine> engine, ziroraraz::ViewKey key) {
    engine_ = std::move(engine);
    key_ = key;
  }
  // Every view takes the pointer (what lies under it is no page to click); only
  // the one given a callback reports it.
  void take_pointer(std::function<void(const ViewInput&)> input) {
    // Selected even without a callback: X would otherwise pass unselected button and motion events
    // up to the parent, the main window.
    XSelectInput(toolkit_display(main_), window_, kPointerEvents);
    input_ = std::move(input);
    // Added once, to match the single removal in the destructor.
    if (!filtered_) gdk_window_add_filter(nullptr, view_events, this);
    filtered_ = true;
  }
  [[nodiscard]] ::Window window() const { return window_; }
  void pointer_event(const PointerEvent& event) {
    if (!input_) return;
    const int scale = gtk_widget_get_scale_factor(main_);
    pointer_.scale = scale > 0 ? scale : 1;
    // The toolkit's settings are read for a press only, not for every move.
    const auto rule = event.kind == PointerKind::Press ? toolkit_double_click() : DoubleClickRule{};
    for (const auto& input : view_inputs(pointer_, event, rule)) input_(input);
  }

 private:
  // The shape goes only when it changes; a window without holes has none.
  void shape(Display* d, std::optional<RegionSpec> region) {
    // While shaped_ is unset this test fails, so the first placement sends a shape request even if
    // there are no holes.
    if (shaped_ && *shaped_ == region) return;
    if (!region) {
      // A mask of 0 (None) with ShapeSet takes the shape off and gives back the plain rectangle.
      XShapeCombineMask(d, window_, ShapeBounding, 0, 0, 0, ShapeSet);
    } else {
      // XRectangle has 16-bit fields, so larger sizes are clamped rather than wrapped: a width of
      // 70000 becomes 65535, not 4464.
      XRectangle whole{0, 0, static_cast<unsigned short>(std::clamp(region->width, 1, 65535)),
                       static_cast<unsigned short>(std::clamp(region->height, 1, 65535))};
      std::vector<XRectangle> cuts;
      for (const auto& hole : region->holes) {
        for (const auto& row : hole_rows(hole)) {
          cuts.push_back({static_cast<short>(std::clamp(row.x, -32768, 32767)),
                          static_cast<short>(std::clamp(row.y, -32768, 32767)),
                          static_cast<unsigned short>(std::min(row.w, 65535)),
                          static_cast<unsigned short>(std::min(row.h, 65535))});
        }
      }
      // The whole rectangle is set first because the subtraction works on the current shape;
      // without it, holes from an earlier placement would stay cut.
      XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, &whole, 1, ShapeSet, Unsorted);
      XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, cuts.data(), static_cast<int>(cuts.size()),
                              ShapeSubtract, Unsorted);
    }
    shaped_ = std::move(region);
  }

  GtkWidget* main_;
  ::Window window_;
  Display* own_;
  // Shared, so that the engine is still there when the destructor stops the worker.
  std::shared_ptr<ziroraraz::MediaEngine> engine_;
  std::optional<ziroraraz::ViewKey> key_;
  Cursor cursor_ = 0;
  // What the window's shape is now; none inside: no shape. Unset: not known yet.
  std::optional<std::optional<RegionSpec>> shaped_;
  std::function<void(const ViewInput&)> input_;
  bool filtered_ = false;
  ViewPointer pointer_;
};

GdkFilterReturn view_events(GdkXEvent* native, GdkEvent*, gpointer data) {
  const auto* xe = static_cast<const XEvent*>(native);
  auto* view = static_cast<X11View*>(data);
  // The filter is installed for all windows, so it lets the events of others through; those of its
  // own window are removed even where nothing is reported.
  if (xe->xany.window != view->window()) return GDK_FILTER_CONTINUE;
  PointerEvent event;
  switch (xe->type) {
    case ButtonPress:
    case ButtonRelease: {
      const auto& e = xe->xbutton;
      event = {.kind = xe->type == ButtonPress ? PointerKind::Press : PointerKind::Release,
               .button = e.button,
               .state = e.state,
               .x = e.x,
               .y = e.y,
               .time = static_cast<std::uint32_t>(e.time)};
      break;
    }
    case MotionNotify: {
      const auto& e = xe->xmotion;
      event = {.kind = PointerKind::Motion,
               .state = e.state,
               .x = e.x,
               .y = e.y,
               .time = static_cast<std::uint32_t>(e.time)};
      break;
    }
    case LeaveNotify: {
      const auto& e = xe->xcrossing;
      // Into a child or because some grab began: the pointer is still over the view.
      if (e.detail == NotifyInferior || e.mode == NotifyGrab) return GDK_FILTER_REMOVE;
      event = {
          .kind = PointerKind::Leave, .state = e.state, .x = e.x, .y = e.y, .time = static_cast<std::uint32_t>(e.time)};
      break;
    }
    default:
      return GDK_FILTER_REMOVE;
  }
  view->pointer_event(event);
  return GDK_FILTER_REMOVE;
}

// Makes the window, then its connection, then the engine's preview; each failure gives back a text
// and no view.
std::expected<std::unique_ptr<studio::ViewWindow>, std::string> open_x11_view(studio::ViewOpen asked) {
  GtkWidget* main = main_widget();
  if (main == nullptr || !main_window_exists()) return std::unexpected(std::string(studio::kMainWindowNotOpen));
  GdkWindow* surface = gtk_widget_get_window(main);
  // A widget not yet realized has no surface, and a surface of another GDK backend, such as
  // Wayland, cannot hold an X child.
  if (surface == nullptr || !GDK_IS_X11_WINDOW(surface)) return std::unexpected(std::string(studio::kViewNotMade));
  Display* d = toolkit_display(main);
  const auto [left, top] = main_page_origin();
  const auto& at = asked.at;
  const ::Window window =
      XCreateSimpleWindow(d, gdk_x11_window_get_xid(surface), left + at.x, top + at.y,
                          static_cast<unsigned>(std::max(at.w, 1)), static_cast<unsigned>(std::max(at.h, 1)), 0, 0, 0);
  if (window == 0) return std::unexpected(std::string(studio::kViewNotMade));
  // The window must exist on the server before the engine names it over another connection, since
  // X keeps no order between two connections.
  XSync(d, False);
  // The engine presents from its own thread: it gets a connection of its own.
  Display* own = XOpenDisplay(DisplayString(d));
  auto view = std::make_unique<X11View>(main, window, own);
  // Checked only now, so that the view's destructor removes the window.
  if (own == nullptr) return std::unexpected(std::string(studio::kViewNotMade));
  auto key = asked.engine->start_preview(ziroraraz::PreviewWindow{own, window}, static_cast<std::uint32_t>(at.w),
                                         static_cast<std::uint32_t>(at.h), asked.canvas_width, asked.canvas_height,
                                         asked.scene);
  if (!key) return std::unexpected(std::string(studio::kViewNotDrawn) + ziroraraz::engine_error_text(key.error()));
  view->drawn_by(asked.engine, *key);
  view->take_pointer(asked.kind == studio::ViewKind::Preview ? forward_preview_input
                                                             : std::function<void(const ViewInput&)>{});
  return view;
}

}  // namespace

unsigned view_cursor_shape(std::string_view css_name) {
  struct Family {
    unsigned shape;
    std::array<std::string_view, 4> names;
  };
  // Opposite directions share a row, as one shape stands for both: nw-resize and se-resize give
  // the same corner.
  static constexpr std::array<Family, 9> kFamilies{{
      {XC_fleur, {"move", "grab", "grabbing", "all-scroll"}},
      {XC_xterm, {"text", "", "", ""}},
      {XC_hand2, {"pointer", "", "", ""}},
      {XC_X_cursor, {"no-drop", "not-allowed", "", ""}},
      {XC_sb_v_double_arrow, {"n-resize", "s-resize", "ns-resize", "row-resize"}},
      {XC_sb_h_double_arrow, {"e-resize", "w-resize", "ew-resize", "col-resize"}},
      {XC_bottom_right_corner, {"nw-resize", "se-resize", "nwse-resize", ""}},
      {XC_bottom_left_corner, {"ne-resize", "sw-resize", "nesw-resize", ""}},
      {XC_crosshair, {"crosshair", "", "", ""}},
  }};
  if (!css_name.empty()) {
    for (const auto& family : kFamilies) {
      if (std::find(family.names.begin(), family.names.end(), css_name) != family.names.end()) return family.shape;
    }
  }
  return XC_left_ptr;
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
    // Sends what place has queued but does not wait for the server, unlike the XSync in
    // open_x11_view.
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
