// The program itself, started as a child process on an Xvfb of the test's own:
// the window shows "/app/", a second start hands its link over, a signal
// quits cleanly, a kill leaves the next start in Safe Mode, the show-window
// shortcut brings the window up, and without a display it says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "apps/desktop/start/desktop_run.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "apps/desktop/testing/xvfb.hpp"

#include <X11/keysym.h>

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;
using store::testing::TempFolder;

// One run of the program with its own data and runtime folders.
class Program {
 public:
  Program(const std::filesystem::path& home, const std::string& display, std::vector<std::string> args = {})
      : home_(home) {
    // The log is shared with earlier runs in the same folder: this run's part starts here.
    std::error_code ec;
    const auto size = std::filesystem::file_size(home / "logs" / "corvalith.log", ec);
    log_start_ = ec ? 0 : size;
    std::filesystem::create_directories(home / "run");
    ::chmod((home / "run").c_str(), 0700);
    pid_ = fork();
    if (pid_ == 0) {
      // Ends with the test, even one that dies without its destructors.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int out = ::open((home / "stdout").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      const int err = ::open((home / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      if (display.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", display.c_str(), 1);
      }
      unsetenv("WAYLAND_DISPLAY");
      setenv("CORVALITH_HOME", home.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
      // The desktop entries go to the test's folders, never the user's.
      setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(CORVALITH_DESKTOP_BIN)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(CORVALITH_DESKTOP_BIN, argv.data());
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // This run's lines.
  std::string log() const {
    const std::string all = store::testing::read_all(home_ / "logs" / "corvalith.log");
    return all.size() > log_start_ ? all.substr(log_start_) : std::string();
  }

  // Waits for a log line holding `text`, at most `limit`.
  bool wait_for_log(std::string_view text, std::chrono::milliseconds limit = 20s) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  void signal(int sig) const { kill(pid_, sig); }

  // The exit status, or -1 when it didn't end within `limit` (it is then killed).
  int wait_exit(std::chrono::milliseconds limit = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

 private:
  std::filesystem::path home_;
  std::uintmax_t log_start_ = 0;
  pid_t pid_ = -1;
};

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

template <class F>
bool eventually(F f, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (f()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

TEST(Program, TheWindowShowsTheAppASecondStartHandsItsLinkOverAndASignalQuitsCleanly) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  TempFolder home;
  Program first(home.path(), x.name());
  ASSERT_TRUE(first.wait_for_log("the local server listens")) << first.log();
  EXPECT_TRUE(std::filesystem::exists(home.path() / "running.json"));
  ASSERT_TRUE(eventually([&] { return x.app_page_shown(); })) << "the window never showed /app/";
  EXPECT_TRUE(x.window_shown("Corvalith"));
  // Links of the scheme are the program's, and it is their default handler.
  EXPECT_NE(store::testing::read_all(home.path() / "share/applications/corvalith.desktop")
                .find("MimeType=x-scheme-handler/corvalith;"),
            std::string::npos);
  EXPECT_NE(store::testing::read_all(home.path() / "config/mimeapps.list")
                .find("x-scheme-handler/corvalith=corvalith.desktop"),
            std::string::npos);

  // The same link twice within 2 s reaches the page once; both starts end at once.
  for (int i = 0; i < 2; ++i) {
    Program second(home.path(), x.name(), {"corvalith://store/install?id=7"});
    EXPECT_EQ(second.wait_exit(10s), 0);
  }
  ASSERT_TRUE(first.wait_for_log("a deep link was handed to the page"));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(count_of(first.log(), "a deep link was handed to the page"), 1U);
  EXPECT_EQ(count_of(first.log(), "handed the start to the running Corvalith"), 2U);

  first.signal(SIGTERM);
  EXPECT_EQ(first.wait_exit(), 0);
  const std::string log = first.log();
  const auto asked = log.find("INFO [corvalith] asked to quit by a signal signal=SIGTERM");
  const auto quitting = log.find("INFO [corvalith] Corvalith quitting");
  const auto closed = log.find("INFO [corvalith] the Studio closed");
  ASSERT_NE(asked, std::string::npos) << log;
  EXPECT_LT(asked, quitting);
  EXPECT_LT(quitting, closed);
  EXPECT_NE(closed, std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "running.json"));  // a clean quit
  // The window's size and place are remembered for the next start.
  EXPECT_NE(store::testing::read_all(home.path() / "config/com.vuzururazazevo.corvalith/.window-state.json")
                .find("\"width\":1240,\"height\":800"),
            std::string::npos);
}

TEST(Program, AfterAKillTheNextStartIsInSafeModeTheShortcutShowsTheWindowAndASecondSignalEndsAtOnce) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  TempFolder home;
  {
    Program killed(home.path(), x.name(), {"--minimized"});
    ASSERT_TRUE(killed.wait_for_log("the local server listens")) << killed.log();
    killed.signal(SIGKILL);
    EXPECT_EQ(killed.wait_exit(), 128 + SIGKILL);
  }
  Program next(home.path(), x.name(), {"--minimized"});
  ASSERT_TRUE(next.wait_for_log("the local server listens")) << next.log();
  EXPECT_NE(next.log().find("WARN [corvalith] Safe Mode active at launch: VST plugins and third-party plugins held "
                            "off safe_mode=false"),
            std::string::npos)
      << next.log();

  // Hidden at start; the show-window shortcut brings it up.
  EXPECT_FALSE(x.window_shown("Corvalith"));
  ASSERT_TRUE(eventually([&] {
    x.press_chord({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_f});
    return x.window_shown("Corvalith");
  }));

  next.signal(SIGINT);
  next.signal(SIGTERM);
  EXPECT_EQ(next.wait_exit(), 1);
  // Which of the two the program saw first is the system's business.
  EXPECT_TRUE(next.wait_for_log("WARN [corvalith] asked again while quitting: ending now, without the clean quit signal=SIG", 1s))
      << next.log();
  EXPECT_EQ(next.log().find("the Studio closed"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(home.path() / "running.json"));  // no clean quit ran
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndFails) {
  TempFolder home;
  Program p(home.path(), "");
  EXPECT_EQ(p.wait_exit(), 1);
  EXPECT_EQ(store::testing::read_all(home.path() / "stderr"), std::string(kNoDisplayLine) + "\n");
  EXPECT_EQ(store::testing::read_all(home.path() / "stdout"), "");
}

}  // namespace
}  // namespace corvalith::desktop
