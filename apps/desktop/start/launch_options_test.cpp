#include "apps/desktop/start/launch_options.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvalith::desktop {
namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LaunchOptions, CorvalithHomeIsTheDataFolderItself) {
  const auto cwd = std::filesystem::current_path();
  {
    ScopedEnv home("CORVALITH_HOME", "rel/data");
    EXPECT_EQ(data_folder_from_environment(), cwd / "rel/data");
  }
  {
    ScopedEnv home("CORVALITH_HOME", "");
    EXPECT_EQ(data_folder_from_environment(), cwd);
  }
  {
    ScopedEnv home("CORVALITH_HOME", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
    EXPECT_EQ(data_folder_from_environment(), "/srv/xdg/Corvalith");
  }
  {
    ScopedEnv home("CORVALITH_HOME", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv user("HOME", "/home/me");
    EXPECT_EQ(data_folder_from_environment(), "/home/me/.local/share/Corvalith");
  }
}

TEST(LaunchOptions, SwitchesAreExactAndOnlyTheFirstLinkIsKept) {
  const auto o = read_launch_options({"--safe-mode", "corvalith://one", "--minimized", "corvalith://two"});
  EXPECT_TRUE(o.safe_mode_requested);
  EXPECT_TRUE(o.start_hidden);
  EXPECT_EQ(o.link, "corvalith://one");
  const auto none = read_launch_options({"--Safe-Mode", "--minimized=1"});
  EXPECT_FALSE(none.safe_mode_requested);
  EXPECT_FALSE(none.start_hidden);
  EXPECT_EQ(none.link, std::nullopt);
}

}  // namespace
}  // namespace corvalith::desktop
