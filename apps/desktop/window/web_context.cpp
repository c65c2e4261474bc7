#include "apps/desktop/window/web_context.hpp"

namespace corvalith::desktop {

WebKitWebContext* web_context(const std::filesystem::path& data_dir) {
  static WebKitWebContext* const context = [&] {
    const std::string data = (data_dir / kWebDataFolder).string();
    const std::string cache = (data_dir / kWebCacheFolder).string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    return made;
  }();
  return context;
}

}  // namespace corvalith::desktop
