/*
 * Builds a feed over a section with a freshly initialised header, or else over a callback that
 * opens the fallback by name.
 */
#include "wincam/camera_feeds.hpp"

namespace corvalith::wincam {

camshare::Feed media_foundation_feed(const std::string& section, const char* security, const std::string& fallback) {
  if (auto memory = camshare::create_camera_memory(section, security)) {
    camshare::camshare_init_header(memory->view(), memory->length());
    return camshare::Feed(std::move(*memory));
  }
  // The name is captured by value because the callback outlives this call.
  return camshare::Feed([fallback] { return camshare::open_camera_memory(fallback, false); });
}

}  // namespace corvalith::wincam
