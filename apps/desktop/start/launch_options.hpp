// What the program's main finds before anything starts: the data folder, the
// Safe Mode request, a hidden start and the first deep link of the command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::desktop {

struct LaunchOptions {
  std::filesystem::path data_dir;
  bool safe_mode_requested = false;  // "--safe-mode"; an unclean end is checked later
  bool start_hidden = false;         // "--minimized", as launch at login starts it
  std::optional<std::string> link;   // the first deep link given
};

// CORVALITH_HOME itself when set (made absolute; empty means the working
// folder), else $XDG_DATA_HOME/Corvalith, ~/.local/share/Corvalith, or the
// temporary folder's Corvalith.
[[nodiscard]] std::filesystem::path data_folder_from_environment();

// `args` without the program's path.
[[nodiscard]] LaunchOptions read_launch_options(const std::vector<std::string>& args);

}  // namespace corvalith::desktop
