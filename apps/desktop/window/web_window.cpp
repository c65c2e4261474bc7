/*
 * Shows web pages in small GTK windows, each holding one WebKit view, and keeps them in a map
 * keyed by a hash of the address. Opening an address raises the window already in the map or
 * builds a new one. A window's destroy signal takes its entry out again, whether the user or the
 * program closed it.
 */
#include "apps/desktop/window/web_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "apps/desktop/window/web_context.hpp"

namespace corvalith::desktop {

namespace {

using Windows = std::map<std::string, GtkWidget*>;

struct Closing {
  std::weak_ptr<Windows> windows;
  std::string label;
};

// When the WebWindows object has gone before the window, the lock fails and there is no map left
// to update.
void forget_window(GtkWidget*, gpointer data) {
  const auto* closing = static_cast<const Closing*>(data);
  if (auto windows = closing->windows.lock()) windows->erase(closing->label);
}

void drop_closing(gpointer data, GClosure*) { delete static_cast<Closing*>(data); }

bool is_web_page(const std::string& address) {
  if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
  // Interned and lower-cased by GLib: not to be freed.
  const char* scheme = g_uri_peek_scheme(address.c_str());
  return g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0;
}

}  // namespace

std::string web_window_label(std::string_view address) {
  // FNV-1a: stable across runs and builds, which std::hash isn't.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : address) {
    // Plain char may be signed: without the cast a byte such as 0xC3 would be sign-extended, flip
    // the upper bits too and give another label.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return fmt::format("web-{:016x}", hash);
}

WebWindows::WebWindows(std::filesystem::path data_folder) : data_folder_(std::move(data_folder)) {}

void WebWindows::close_all() {
  Windows windows;
  // Destroying a window runs forget_window, which erases from the shared map. The loop walks a
  // local copy, so no iterator is invalidated and those erases find nothing.
  windows.swap(*windows_);
  for (auto& [label, window] : windows) gtk_widget_destroy(window);
}

std::expected<void, std::string> WebWindows::open(const std::string& title, const std::string& address) {
  const std::string label = web_window_label(address);
  // An address found here passed the web page check when its window was made. The window keeps its
  // first title; the new one is ignored.
  if (auto open = windows_->find(label); open != windows_->end()) {
    gtk_window_deiconify(GTK_WINDOW(open->second));
    gtk_widget_show_all(open->second);
    gtk_window_present(GTK_WINDOW(open->second));
    return {};
  }
  if (!is_web_page(address)) return std::unexpected("That address isn't a web page.");
  // A content manager of its own: the main window's page globals never reach these pages.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(data_folder_),
                                            "user-content-manager", content, nullptr));
  // The view holds its own reference to the manager, so the one from its creation is given up
  // here.
  g_object_unref(content);
  if (view == nullptr) return std::unexpected("The window didn't open: the web view couldn't be made.");
  limit_web_view(WEBKIT_WEB_VIEW(view));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_role(GTK_WINDOW(window), label.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), kWebWindowWidth, kWebWindowHeight);
  GdkGeometry min{};
  min.min_width = kWebWindowMinWidth;
  min.min_height = kWebWindowMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &min, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window), view);
  // The signal connection owns the Closing: GLib calls drop_closing once the closure is released,
  // after the handler's last use.
  g_signal_connect_data(window, "destroy", G_CALLBACK(forget_window), new Closing{windows_, label}, drop_closing,
                        GConnectFlags{});
  windows_->emplace(label, window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  return {};
}

std::string WebWindows::title_of(std::string_view address) const {
  const auto open = windows_->find(web_window_label(address));
  if (open == windows_->end()) return {};
  const char* title = gtk_window_get_title(GTK_WINDOW(open->second));
  // The empty answer stands both for a window without a title and for an address with no window.
  return title != nullptr ? title : "";
}

}  // namespace corvalith::desktop
