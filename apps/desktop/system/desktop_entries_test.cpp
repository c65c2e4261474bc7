/*
 * Checks the quoting of the Exec path and the autostart entry's life from writing to removal. The
 * second test works on real files, with XDG_CONFIG_HOME pointed at a temporary folder so the
 * user's own autostart entries aren't touched.
 */
#include "apps/desktop/system/desktop_entries.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

TEST(DesktopEntries, ThePathIsOneQuotedArgumentWhateverItHolds) {
  struct Case {
    std::string_view path;
    std::string_view want;
  };
  // Raw strings show the text as it stands in the entry file; a space needs nothing beyond the
  // surrounding quotes.
  const Case kCases[] = {
      {"/opt/corvalith/corvalith", R"("/opt/corvalith/corvalith")"},
      {"/home/a b/corvalith", R"("/home/a b/corvalith")"},
      {"/x/\"$`\\", R"("/x/\\"\\$\\`\\\")"},
      {"/x/100%/c", R"("/x/100%%/c")"},  // not a field code
  };
  for (const auto& c : kCases) EXPECT_EQ(exec_argument(c.path), c.want) << c.path;
}

TEST(DesktopEntries, LaunchAtLoginWritesTheAutostartEntryAndRemovesIt) {
  store::testing::TempFolder dir;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  const auto entry = dir.path() / "autostart" / kDesktopEntryName;
  // An entry of the old name goes, or the program would start twice.
  std::filesystem::create_directories(dir.path() / "autostart");
  store::testing::write_plain(dir.path() / "autostart" / kOldDesktopEntryName, "[Desktop Entry]\n");
  ASSERT_TRUE(set_launch_at_login(true, "/opt/c/corvalith"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "autostart" / kOldDesktopEntryName));
  const std::string text = store::testing::read_all(entry);
  // The newlines on both sides make this match the whole line, so a stray field code or argument
  // would fail it.
  EXPECT_NE(text.find("\nExec=\"/opt/c/corvalith\" --minimized\n"), std::string::npos) << text;
  ASSERT_TRUE(set_launch_at_login(false, "/opt/c/corvalith"));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(set_launch_at_login(false, "/opt/c/corvalith"));  // already off
  // A variable that was unset is unset again, not left empty.
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace corvalith::desktop
