/*
 * Writes and removes the program's desktop entry files and registers the link scheme through GIO.
 * Both entries share the same steps: find the XDG folder, remove the entry of the old name, build
 * the text with the program's path quoted for Exec, and write it. Registering then loads the
 * written file back and makes it the default handler, so the file has to be in place first.
 * Failures come back as sentences, except for the old entry's removal, which is best effort.
 */
#include "apps/desktop/system/desktop_entries.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>

#include "apps/desktop/system/desktop_files.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::desktop {

namespace {

std::filesystem::path xdg_folder(const char* variable, const char* fallback_under_home) {
  // Only an absolute path counts: a variable that is unset, empty or relative falls back to the
  // folder under HOME, and without a HOME to one under "/".
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/") / fallback_under_home;
}

std::expected<void, EntryError> write_whole(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return std::unexpected(EntryError{"couldn't make " + path.parent_path().string() + ": " + ec.message()});
  if (auto written = store::write_file_atomic(path, text); !written) {
    return std::unexpected(EntryError{"couldn't write " + path.string() + ": " + written.error().message()});
  }
  return {};
}

// An entry of the old name would start the program a second time at login
// or stand beside the new one in the menu.
void remove_old_entry(const std::filesystem::path& folder) {
  // The error is dropped on purpose: usually there is no such entry, and a failed removal
  // shouldn't stop the new one from being written.
  std::error_code ec;
  std::filesystem::remove(folder / kOldDesktopEntryName, ec);
}

}  // namespace

std::filesystem::path own_program_path() {
  std::error_code ec;
  // On Linux this link names the running executable. If it can't be read, the bare name is left
  // for the search path to resolve.
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("corvalith") : p;
}

std::string exec_argument(std::string_view path) {
  // Quoted as the desktop entry rules say; "%" is the field-code sign and is doubled.
  std::string out = "\"";
  for (const char c : path) {
    // The entry is unescaped twice, first as a string of the file and then as a quoted argument. A
    // "$" is therefore written with two backslashes: the first pass leaves one, the second takes
    // it away.
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      out += "\\\\";
      out += c;
    } else if (c == '%') {
      out += "%%";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::optional<std::filesystem::path> program_icon_folder(const std::filesystem::path& program) {
  // Two levels up from the file: "/opt/c/bin/corvalith" gives "/opt/c/share/icons".
  const auto folder = program.parent_path().parent_path() / "share" / "icons";
  std::error_code ec;
  // With the error code passed, a folder that can't be examined counts as one without the icon
  // instead of throwing.
  if (!std::filesystem::exists(folder / "hicolor" / "scalable" / "apps" / (std::string(kIconName) + ".svg"), ec)) {
    return std::nullopt;
  }
  return folder;
}

std::string application_entry_text(const std::filesystem::path& program, std::string_view icon) {
  std::string out;
  std::string_view rest = shipped_desktop_entry();
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    // Without a newline left, `end` is npos and the line is all the rest; the loop still ends it
    // with a newline.
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with("Exec=")) {
      // "%u" is the field code the desktop replaces with the link. It stays outside the quoted
      // path, where its "%" would be doubled.
      out += "Exec=" + exec_argument(program.string()) + " %u";
    } else if (line.starts_with("Icon=")) {
      out += "Icon=" + std::string(icon);
    } else {
      out += line;
    }
    out += '\n';
  }
  return out;
}

std::string autostart_entry_text(const std::filesystem::path& program) {
  // No field code here, as a start at login carries no link; "--minimized" stands outside the
  // quotes as an argument of its own.
  return "[Desktop Entry]\nType=Application\nName=Corvalith\nExec=" + exec_argument(program.string()) +
         " --minimized\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

std::filesystem::path applications_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share") / "applications"; }

std::filesystem::path autostart_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config") / "autostart"; }

std::expected<void, EntryError> register_link_scheme(const std::filesystem::path& program) {
  remove_old_entry(applications_folder());
  const auto path = applications_folder() / kDesktopEntryName;
  // A run from a folder the desktop doesn't search for icons names its icon by path.
  const auto icons = program_icon_folder(program);
  const std::string icon = icons ? (*icons / "hicolor" / "scalable" / "apps" / (std::string(kIconName) + ".svg")).string()
                                 : std::string(kIconName);
  if (auto written = write_whole(path, application_entry_text(program, icon)); !written) return written;
  // Null when GIO can't load the file as a usable entry.
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
  if (info == nullptr) return std::unexpected(EntryError{"the desktop doesn't read " + path.string()});
  GError* error = nullptr;
  const std::string type = "x-scheme-handler/" + std::string(kLinkScheme);
  // GIO stores this choice in the user's own settings. If it fails, the entry written above stays
  // on disk.
  const bool set = g_app_info_set_as_default_for_type(G_APP_INFO(info), type.c_str(), &error);
  // Copied before the error is freed, since the text belongs to it.
  std::string message = error ? error->message : "unknown";
  if (error) g_error_free(error);
  g_object_unref(info);
  if (!set) return std::unexpected(EntryError{std::move(message)});
  return {};
}

std::expected<void, EntryError> set_launch_at_login(bool on, const std::filesystem::path& program) {
  remove_old_entry(autostart_folder());
  const auto path = autostart_folder() / kDesktopEntryName;
  if (on) return write_whole(path, autostart_entry_text(program));
  std::error_code ec;
  // Removing a file that isn't there sets no error, so switching off twice succeeds.
  std::filesystem::remove(path, ec);
  if (ec) return std::unexpected(EntryError{"couldn't remove " + path.string() + ": " + ec.message()});
  return {};
}

}  // namespace corvalith::desktop
