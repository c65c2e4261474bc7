// What the program's main finds before anything starts: the data folder and
// where it came from, and the command line: the Safe Mode request, a hidden
// start and the first deep link, or an answer printed at once (--help,
// --version, a mistake) that touches no data and needs no display.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvalith::desktop {

enum class DataFolderOrigin : std::uint8_t { CorvalithHome, Default };

struct DataFolder {
  std::filesystem::path path;
  DataFolderOrigin origin = DataFolderOrigin::Default;
};

struct LaunchOptions {
  DataFolder data;
  bool safe_mode_requested = false;  // "--safe-mode"; an unclean end is checked later
  bool start_hidden = false;         // "--minimized", as launch at login starts it
  std::optional<std::string> link;   // the first deep link given
};

// What to print before ending at once, and the exit status.
struct EarlyExit {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// A command line the program doesn't understand.
inline constexpr int kUsageStatus = 2;

// CORVALITH_HOME itself when set (made absolute; empty means the working
// folder), else $XDG_DATA_HOME/Corvalith, ~/.local/share/Corvalith, or the
// temporary folder's Corvalith.
[[nodiscard]] DataFolder data_folder_from_environment();

// "set by CORVALITH_HOME", "the default".
[[nodiscard]] std::string_view origin_text(DataFolderOrigin origin);

// A start failure that the data folder explains, naming it and where it came from.
[[nodiscard]] std::string data_folder_failure(std::string_view reason, const DataFolder& folder);

// `args` without the program's path, read by GLib's option parser (options
// are exact in case; a misspelt one is a mistake); other arguments may be links.
[[nodiscard]] std::variant<LaunchOptions, EarlyExit> read_command_line(const std::vector<std::string>& args);

}  // namespace corvalith::desktop
