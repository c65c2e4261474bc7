#include "apps/desktop/start/launch_options.hpp"

#include <algorithm>
#include <cstdlib>

#include "apps/desktop/system/deep_link.hpp"

namespace corvalith::desktop {

std::filesystem::path data_folder_from_environment() {
  if (const char* home = std::getenv("CORVALITH_HOME")) {
    if (!*home) return std::filesystem::current_path();
    std::error_code ec;
    auto absolute = std::filesystem::absolute(home, ec);
    return ec ? std::filesystem::path(home) : absolute;
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "Corvalith";
  }
  if (const char* user = std::getenv("HOME"); user && *user == '/') {
    return std::filesystem::path(user) / ".local" / "share" / "Corvalith";
  }
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : temp) / "Corvalith";
}

LaunchOptions read_launch_options(const std::vector<std::string>& args) {
  LaunchOptions o;
  o.data_dir = data_folder_from_environment();
  o.safe_mode_requested = std::ranges::find(args, "--safe-mode") != args.end();
  o.start_hidden = std::ranges::find(args, "--minimized") != args.end();
  o.link = first_deep_link(args);
  return o;
}

}  // namespace corvalith::desktop
