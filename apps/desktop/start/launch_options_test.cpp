/*
 * Checks how the data folder is chosen from the environment and how the command line is read. The
 * folder tests set variables for one block each and compare path and origin. The command line
 * tests pass arguments without the program's name and look at which alternative of the variant
 * comes back.
 */
#include "apps/desktop/start/launch_options.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/testing/scoped_env.hpp"
#include "base/version.hpp"

namespace corvalith::desktop {
namespace {

using base::testing::ScopedEnv;

TEST(LaunchOptions, CorvalithHomeIsTheDataFolderItself) {
  const auto cwd = std::filesystem::current_path();
  {
    // A relative value is resolved against the working folder, which is why the expected path
    // starts with `cwd`.
    ScopedEnv home("CORVALITH_HOME", "rel/data");
    EXPECT_EQ(data_folder_from_environment().path, cwd / "rel/data");
    EXPECT_EQ(data_folder_from_environment().origin, DataFolderOrigin::CorvalithHome);
  }
  {
    ScopedEnv home("CORVALITH_HOME", "");
    EXPECT_EQ(data_folder_from_environment().path, cwd);
  }
  {
    // CORVALITH_HOME has to be absent here, since even an empty value would win over
    // XDG_DATA_HOME.
    ScopedEnv home("CORVALITH_HOME", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
    EXPECT_EQ(data_folder_from_environment().path, "/srv/xdg/Corvalith");
    EXPECT_EQ(data_folder_from_environment().origin, DataFolderOrigin::Default);
  }
  {
    ScopedEnv home("CORVALITH_HOME", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv user("HOME", "/home/me");
    EXPECT_EQ(data_folder_from_environment().path, "/home/me/.local/share/Corvalith");
  }
}

TEST(LaunchOptions, SwitchesAreReadAndOnlyTheFirstLinkIsKept) {
  // Switches and links are mixed on purpose: an option after a link must still be read as an
  // option.
  const auto read = read_command_line({"--safe-mode", "corvalith://one", "--minimized", "corvalith://two"});
  ASSERT_TRUE(std::holds_alternative<LaunchOptions>(read));
  const auto& o = std::get<LaunchOptions>(read);
  EXPECT_TRUE(o.safe_mode_requested);
  EXPECT_TRUE(o.start_hidden);
  EXPECT_EQ(o.link, "corvalith://one");
  // An argument that is neither an option nor a link isn't a mistake; it just yields no link.
  const auto plain = std::get<LaunchOptions>(read_command_line({"not-a-link"}));
  EXPECT_FALSE(plain.safe_mode_requested);
  EXPECT_EQ(plain.link, std::nullopt);
}

TEST(LaunchOptions, HelpVersionAndMistakesAreAnsweredAtOnce) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string_view out_starts;  // empty: nothing on standard output
    std::string_view err_starts;
  };
  // Kept in a named string because the table holds only a string_view of it, which would dangle if
  // it pointed at a temporary.
  const std::string version = "Corvalith " + std::string(base::version()) + "\n";
  const Case kCases[] = {
      {{"--help"}, 0, "Usage:\n  corvalith [OPTION", ""},
      {{"-h", "--safe-mode"}, 0, "Usage:\n  corvalith [OPTION", ""},
      {{"--version"}, 0, version, ""},
      {{"--bogus"}, 2, "", "corvalith: Unknown option --bogus\nUsage:\n"},
      {{"--Safe-Mode"}, 2, "", "corvalith: Unknown option --Safe-Mode\n"},
      {{"corvalith://x", "-x"}, 2, "", "corvalith: Unknown option -x\n"},
  };
  for (const auto& c : kCases) {
    const auto read = read_command_line(c.args);
    ASSERT_TRUE(std::holds_alternative<EarlyExit>(read)) << c.args[0];
    const auto& e = std::get<EarlyExit>(read);
    EXPECT_EQ(e.status, c.status) << c.args[0];
    // Every string starts with an empty prefix, so the second half does the work for a stream
    // expected to be silent: it must be empty exactly when the expected start is.
    EXPECT_TRUE(e.out.starts_with(c.out_starts) && (c.out_starts.empty() == e.out.empty())) << c.args[0] << ": " << e.out;
    EXPECT_TRUE(e.err.starts_with(c.err_starts) && (c.err_starts.empty() == e.err.empty())) << c.args[0] << ": " << e.err;
  }
  // The help names every option.
  const std::string help = std::get<EarlyExit>(read_command_line({"--help"})).out;
  // "--help" is among them because it is the program's own entry in the option table; GLib's
  // built-in one is switched off.
  for (const char* option : {"--safe-mode", "--minimized", "--version", "--help"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace corvalith::desktop
