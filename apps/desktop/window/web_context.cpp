/*
 * Builds the shared WebKit context on first use and puts limits on a single web view. The two
 * functions are independent: web_context decides where data and cache go, while limit_web_view
 * changes one view's settings and signals, so it has to be called for each view.
 */
#include "apps/desktop/window/web_context.hpp"

namespace corvalith::desktop {

namespace {

// Null tells WebKit that no view was made, so the request opens nothing.
GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean deny_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  // TRUE marks the request as handled.
  return TRUE;
}

}  // namespace

WebKitWebContext* web_context(const std::filesystem::path& data_dir) {
  static WebKitWebContext* const context = [&] {
    const std::string data = (data_dir / kWebDataFolder).string();
    const std::string cache = (data_dir / kWebCacheFolder).string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(manager);
    // The context keeps its own reference to the manager.
    g_object_unref(manager);
    return made;
  }();
  return context;
}

void limit_web_view(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_window), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(deny_permission), nullptr);
}

}  // namespace corvalith::desktop
