// The program's entries in the user's desktop: the application entry (the
// shipped one, pointing at the running program and its icon) that makes it the
// handler of "corvalith://" links (x-scheme-handler/corvalith),
// and the XDG autostart entry of launch at login, which starts it with
// "--minimized". Both live in the user's XDG folders and are written whole
// (a temporary file renamed over the old one).
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "apps/desktop/start/app_identity.hpp"

namespace corvalith::desktop {

inline constexpr std::string_view kLinkScheme = "corvalith";
// The name entries had before they took the program's identifier; removed when met.
inline constexpr std::string_view kOldDesktopEntryName = "corvalith.desktop";

struct EntryError {
  std::string message;
};
[[nodiscard]] inline const std::string& to_text(const EntryError& e) { return e.message; }

// The running program's own path.
[[nodiscard]] std::filesystem::path own_program_path();

// A path as one argument of an entry's Exec line.
[[nodiscard]] std::string exec_argument(std::string_view path);

// The program's icon folder as an install lays it out, <bin>/../share/icons,
// when it holds the program's icon (an install, or the build folder); none else.
[[nodiscard]] std::optional<std::filesystem::path> program_icon_folder(const std::filesystem::path& program);

// The shipped desktop entry, with this program in its Exec line and `icon`
// (a name in the icon theme or a file's path) as its icon.
[[nodiscard]] std::string application_entry_text(const std::filesystem::path& program, std::string_view icon);
[[nodiscard]] std::string autostart_entry_text(const std::filesystem::path& program);

// $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME/autostart (with the
// usual defaults under $HOME).
[[nodiscard]] std::filesystem::path applications_folder();
[[nodiscard]] std::filesystem::path autostart_folder();

// Writes the application entry and makes it the default handler of the scheme.
[[nodiscard]] std::expected<void, EntryError> register_link_scheme(const std::filesystem::path& program);

// Writes or removes the autostart entry.
[[nodiscard]] std::expected<void, EntryError> set_launch_at_login(bool on, const std::filesystem::path& program);

}  // namespace corvalith::desktop
