/*
 * Turns the environment and the arguments into either a LaunchOptions or an EarlyExit, without
 * creating or opening anything in the data folder. The arguments are copied into an array GLib may
 * change, parsed, and then judged in a fixed order: a mistake first, then help, then version. Only
 * when none of these applies is the data folder looked up and the first link picked. The origin
 * stored with the folder is what data_folder_failure later puts into its message.
 */
#include "apps/desktop/start/launch_options.hpp"

#include <glib.h>

#include <cstdlib>
#include <memory>

#include "apps/desktop/system/deep_link.hpp"
#include "base/version.hpp"

namespace corvalith::desktop {

namespace {

constexpr const char* kProgram = "corvalith";

// Lets the unique_ptr free the GLib context on each way out of read_command_line, including the
// early returns that still need it for the help text.
struct ContextFree {
  void operator()(GOptionContext* c) const { g_option_context_free(c); }
};

std::string help_text(GOptionContext* context) {
  // GLib hands over a string the caller owns, so it is copied and then released with g_free.
  gchar* text = g_option_context_get_help(context, TRUE, nullptr);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

DataFolder data_folder_from_environment() {
  if (const char* home = std::getenv("CORVALITH_HOME")) {
    // Set but empty still counts as a choice and doesn't fall through to XDG_DATA_HOME.
    if (!*home) return {std::filesystem::current_path(), DataFolderOrigin::CorvalithHome};
    std::error_code ec;
    auto absolute = std::filesystem::absolute(home, ec);
    // A path that can't be made absolute is used as given, and the origin still names
    // CORVALITH_HOME.
    return {ec ? std::filesystem::path(home) : absolute, DataFolderOrigin::CorvalithHome};
  }
  // A relative value is ignored, and so is an empty one, whose first character is the terminator
  // and not a slash. HOME is tested in the same way below.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return {std::filesystem::path(xdg) / "Corvalith"};
  }
  if (const char* user = std::getenv("HOME"); user && *user == '/') {
    return {std::filesystem::path(user) / ".local" / "share" / "Corvalith"};
  }
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return {(ec ? std::filesystem::path("/tmp") : temp) / "Corvalith"};
}

std::string_view origin_text(DataFolderOrigin origin) {
  return origin == DataFolderOrigin::CorvalithHome ? "set by CORVALITH_HOME" : "the default";
}

std::string data_folder_failure(std::string_view reason, const DataFolder& folder) {
  return "the data folder " + folder.path.string() + " (" + std::string(origin_text(folder.origin)) +
         ") can't be used: " + std::string(reason);
}

std::variant<LaunchOptions, EarlyExit> read_command_line(const std::vector<std::string>& args) {
  gboolean safe_mode = FALSE;
  gboolean minimized = FALSE;
  gboolean version = FALSE;
  gboolean help = FALSE;
  gchar** rest = nullptr;
  GOptionEntry entries[] = {
      {"safe-mode", 0, 0, G_OPTION_ARG_NONE, &safe_mode,
       "Start with plug-ins and VST effects off and nothing started by itself", nullptr},
      {"minimized", 0, 0, G_OPTION_ARG_NONE, &minimized, "Start without showing the window", nullptr},
      {"version", 0, 0, G_OPTION_ARG_NONE, &version, "Print the version and quit", nullptr},
      {"help", 'h', 0, G_OPTION_ARG_NONE, &help, "Show this help and quit", nullptr},
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_STRING_ARRAY, &rest, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  const std::unique_ptr<GOptionContext, ContextFree> context(
      g_option_context_new("[corvalith://LINK] - the Corvalith live-streaming studio"));
  // GLib's own --help would print and exit inside the parse.
  g_option_context_set_help_enabled(context.get(), FALSE);
  g_option_context_add_main_entries(context.get(), entries, nullptr);

  // Two slots more than the arguments: one for the program's name and one for the closing null,
  // which g_new0 has already zeroed. Two arguments take four slots.
  gchar** argv = g_new0(gchar*, args.size() + 2);
  argv[0] = g_strdup(kProgram);
  for (std::size_t i = 0; i < args.size(); ++i) argv[i + 1] = g_strdup(args[i].c_str());
  GError* error = nullptr;
  // This variant frees the strings it removes from the array, so g_strfreev afterwards releases
  // just what is left.
  const bool parsed = g_option_context_parse_strv(context.get(), &argv, &error);
  g_strfreev(argv);
  std::vector<std::string> links;
  // Copied before the array is freed; `rest` stays null when there were no other arguments.
  for (gchar** r = rest; r != nullptr && *r != nullptr; ++r) links.emplace_back(*r);
  g_strfreev(rest);

  // Tested before help and version, so "--help --bogus" is a usage mistake with status 2 and
  // prints nothing on standard output.
  if (!parsed) {
    std::string line = std::string(kProgram) + ": " + (error ? error->message : "the command line can't be read");
    if (error) g_error_free(error);
    return EarlyExit{kUsageStatus, {}, line + "\n" + help_text(context.get())};
  }
  if (help) return EarlyExit{0, help_text(context.get()), {}};
  if (version) return EarlyExit{0, "Corvalith " + std::string(base::version()) + "\n", {}};
  LaunchOptions o;
  o.data = data_folder_from_environment();
  o.safe_mode_requested = safe_mode;
  o.start_hidden = minimized;
  o.link = first_deep_link(links);
  return o;
}

}  // namespace corvalith::desktop
