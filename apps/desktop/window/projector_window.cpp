#include "apps/desktop/window/projector_window.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "base/log.hpp"
#include "studio/host/reads/studio_reads.hpp"
#include "studio/system/singletons.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine_error.hpp"
// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <gdk/gdkx.h>

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kTarget{"corvalith::desktop"};
constexpr std::uint32_t kWindowedWidth = 960;

// What the window's signals reach. The engine is held for the projector's whole
// life, so its view is always stopped before the window goes.
struct ProjectorSignals {
  std::function<void()> closed;
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  std::optional<ziroraraz::ViewKey> view;
  std::optional<std::uint32_t> screen;
  std::shared_ptr<studio::MultiviewView> multiview;  // a multiview's; none otherwise
};

// The close reaches the Studio from the main loop, never from inside the window's
// own signal: the Studio then drops the projector, which destroys the window.
void post_close(const std::function<void()>& closed) {
  if (!closed) return;
  auto* job = new std::function<void()>(closed);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

gboolean on_delete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
  post_close(static_cast<ProjectorSignals*>(data)->closed);
  return TRUE;
}

gboolean on_key(GtkWidget* /*widget*/, GdkEventKey* event, gpointer data) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  post_close(static_cast<ProjectorSignals*>(data)->closed);
  return TRUE;
}

gboolean on_configure(GtkWidget* /*widget*/, GdkEventConfigure* event, gpointer data) {
  auto& s = *static_cast<ProjectorSignals*>(data);
  if (!s.view) return FALSE;
  const auto width = static_cast<std::uint32_t>(std::max(event->width, 1));
  const auto height = static_cast<std::uint32_t>(std::max(event->height, 1));
  s.engine->resize_view(*s.view, width, height);
  // The window manager never says when a drag of the frame begins or ends here.
  if (s.multiview) studio::resize_multiview(*s.multiview, width, height);
  return FALSE;
}

// The engine draws the whole client area; the toolkit paints nothing over it.
gboolean on_draw(GtkWidget* /*widget*/, cairo_t* /*cr*/, gpointer /*data*/) { return TRUE; }

void on_monitors_changed(GdkScreen* /*screen*/, gpointer data) {
  auto& s = *static_cast<ProjectorSignals*>(data);
  if (s.screen && *s.screen >= studio::sorted_screens().size()) {
    base::log_info(kTarget, "a projector's display went away screen={}", *s.screen);
    post_close(s.closed);
  }
}

// The blank cursor over the client area, or the window's own again.
void show_cursor(GtkWidget* widget, bool hide) {
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (surface == nullptr) return;
  if (!hide) {
    gdk_window_set_cursor(surface, nullptr);
    return;
  }
  GdkCursor* blank = gdk_cursor_new_for_display(gdk_window_get_display(surface), GDK_BLANK_CURSOR);
  gdk_window_set_cursor(surface, blank);
  g_object_unref(blank);
}

class GtkProjector final : public studio::ProjectorWindow {
 public:
  GtkProjector(GtkWidget* window, std::unique_ptr<ProjectorSignals> signals)
      : window_(window), signals_(std::move(signals)) {
    screen_ = gtk_widget_get_screen(window_);
    monitors_ = g_signal_connect(screen_, "monitors-changed", G_CALLBACK(on_monitors_changed), signals_.get());
  }
  GtkProjector(const GtkProjector&) = delete;
  GtkProjector& operator=(const GtkProjector&) = delete;

  // The drawing stops first, then the window goes, then the connection the
  // engine drew through.
  ~GtkProjector() override {
    g_signal_handler_disconnect(screen_, monitors_);
    if (signals_->multiview) signals_->multiview->draw = {};
    if (signals_->view) signals_->engine->stop_view_worker(*signals_->view);
    signals_->view.reset();
    gtk_widget_destroy(window_);
    if (surface_display_ != nullptr) XCloseDisplay(surface_display_);
  }

  void set_on_top(bool on_top) override { gtk_window_set_keep_above(GTK_WINDOW(window_), on_top ? TRUE : FALSE); }
  void set_hide_cursor(bool hide) override { show_cursor(window_, hide); }

  void set_surface_display(Display* display) { surface_display_ = display; }
  ProjectorSignals& signals() { return *signals_; }

 private:
  GtkWidget* window_;
  std::unique_ptr<ProjectorSignals> signals_;
  GdkScreen* screen_ = nullptr;
  gulong monitors_ = 0;
  Display* surface_display_ = nullptr;
};

// Places a full-screen projector over the display; false when there is no such display.
bool cover_display(GtkWindow* window, std::uint32_t screen, std::uint32_t& width, std::uint32_t& height) {
  const auto screens = studio::sorted_screens();
  if (screen >= screens.size()) return false;
  const auto& d = screens[screen];
  width = static_cast<std::uint32_t>(std::max(d.width, 1));
  height = static_cast<std::uint32_t>(std::max(d.height, 1));
  gtk_window_set_decorated(window, FALSE);
  gtk_window_move(window, d.left, d.top);
  gtk_window_set_default_size(window, static_cast<gint>(width), static_cast<gint>(height));
  gtk_window_set_keep_above(window, TRUE);
  return true;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> windowed_projector_size(std::uint32_t canvas_width,
                                                                std::uint32_t canvas_height) {
  const double aspect = static_cast<double>(std::max(canvas_width, 1U)) / std::max(canvas_height, 1U);
  const double height = std::round(kWindowedWidth / aspect);
  const double capped = std::clamp(height, 1.0, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  return {kWindowedWidth, static_cast<std::uint32_t>(capped)};
}

std::expected<std::unique_ptr<studio::ProjectorWindow>, std::string> open_gtk_projector(studio::ProjectorShow show) {
  const auto& kind = studio::register_projector_class();
  auto signals = std::make_unique<ProjectorSignals>();
  signals->closed = std::move(show.closed);
  signals->engine = std::move(show.engine);
  signals->screen = show.screen;
  signals->multiview = show.multiview;

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, show.title.c_str());
  gtk_widget_set_app_paintable(widget, TRUE);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  // The engine presents straight into the window; a toolkit back buffer would be
  // copied over its picture at every expose.
  gtk_widget_set_double_buffered(widget, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  if (show.screen) {
    if (!cover_display(window, *show.screen, width, height)) {
      gtk_widget_destroy(widget);
      return std::unexpected(std::string(studio::kProjectorNotMade));
    }
  } else {
    std::tie(width, height) = windowed_projector_size(show.canvas_width, show.canvas_height);
    gtk_window_set_default_size(window, static_cast<gint>(width), static_cast<gint>(height));
    GdkGeometry shape{};
    shape.min_aspect = shape.max_aspect =
        static_cast<double>(std::max(show.canvas_width, 1U)) / std::max(show.canvas_height, 1U);
    gtk_window_set_geometry_hints(window, nullptr, &shape, GDK_HINT_ASPECT);
    if (show.on_top) gtk_window_set_keep_above(window, TRUE);
  }
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), signals.get());
  g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key), signals.get());
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), signals.get());
  g_signal_connect(widget, "draw", G_CALLBACK(on_draw), signals.get());

  gtk_widget_realize(widget);
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (surface == nullptr || !GDK_IS_X11_WINDOW(surface)) {
    gtk_widget_destroy(widget);
    return std::unexpected(std::string(studio::kProjectorNotMade));
  }
  const auto xid = gdk_x11_window_get_xid(surface);
  GdkDisplay* gdk_display = gdk_window_get_display(surface);
  XClassHint hint{const_cast<char*>(kind.name.data()), const_cast<char*>(kind.name.data())};
  XSetClassHint(gdk_x11_display_get_xdisplay(gdk_display), xid, &hint);
  show_cursor(widget, show.hide_cursor);
  auto projector = std::make_unique<GtkProjector>(widget, std::move(signals));
  gtk_widget_show(widget);
  gtk_window_present(window);
  gdk_display_sync(gdk_display);

  // The engine presents from its own thread: it gets a connection of its own, never
  // the toolkit's.
  Display* own = XOpenDisplay(gdk_display_get_name(gdk_display));
  if (own == nullptr) return std::unexpected(std::string(studio::kProjectorNotMade));
  projector->set_surface_display(own);
  auto& s = projector->signals();
  auto view = s.engine->start_preview(ziroraraz::PreviewWindow{own, xid}, width, height, show.canvas_width,
                                      show.canvas_height, show.scene);
  if (!view)
    return std::unexpected(std::string(studio::kProjectorNotDrawn) + ziroraraz::engine_error_text(view.error()));
  // Black round the picture, nothing over it: the picture fills the window.
  s.engine->set_view_content(*view, ziroraraz::PreviewOverlay{});
  s.view = *view;
  if (auto& mv = s.multiview) {
    mv->draw = [engine = std::weak_ptr(s.engine), key = *view](studio::MultiviewPicture picture) {
      if (auto e = engine.lock()) e->set_multiview(key, std::move(picture));
    };
    mv->state.window_width = width;
    mv->state.window_height = height;
    studio::build_multiview_overlay(mv->state, mv->draw);
  }
  return projector;
}

}  // namespace corvalith::desktop
