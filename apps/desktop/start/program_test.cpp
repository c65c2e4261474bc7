// The program itself, started as a child process on an Xvfb of the test's own:
// the window shows "/app/", a second start hands its link over, a signal
// quits cleanly (two at once are one request), a kill leaves the next start
// in Safe Mode, the show-window shortcut brings the window up, the web view's
// processes inherit nothing of the program's, --help and --version answer at
// once, and without a display it says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <linux/close_range.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/start/desktop_run.hpp"
#include "base/testing/open_descriptors.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "apps/desktop/testing/session_bus.hpp"
#include "apps/desktop/testing/xvfb.hpp"
#include "apps/desktop/window/main_window.hpp"

#include <X11/keysym.h>

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;
using store::testing::TempFolder;

// One run of the program with its own data and runtime folders.
class Program {
 public:
  // `bus`: the session bus's address, when the test brings its own.
  Program(const std::filesystem::path& home, const std::string& display, std::vector<std::string> args = {},
          const std::string& bus = {})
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
      // Appended to, as the log is: a later run in the same folder keeps an earlier one's report.
      const int err = ::open((home / "stderr").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(out, 1);
      dup2(err, 2);
      // The program starts with its three streams only, as from a desktop.
      ::close_range(3, ~0U, 0);
      if (display.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", display.c_str(), 1);
      }
      unsetenv("WAYLAND_DISPLAY");
      if (!bus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
      setenv("CORVALITH_HOME", home.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
      // The desktop entries go to the test's folders, never the user's.
      setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
      setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
      // Under the address checker the program's allocations keep their whole
      // stacks: GTK's libraries have no frame pointers, and the leak
      // suppressions name the library a leak comes from, deep in the stack.
      if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) {
        setenv("ASAN_OPTIONS", (std::string(asan) + ":fast_unwind_on_malloc=0").c_str(), 1);
      }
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
  bool wait_for_log(std::string_view text, std::chrono::milliseconds limit = 60s) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  void signal(int sig) const { kill(pid_, sig); }
  pid_t pid() const { return pid_; }

  // The port of "the local server listens address=http://127.0.0.1:<port>".
  std::uint16_t port() const {
    const std::string text = log();
    const std::string_view marker = "the local server listens address=http://127.0.0.1:";
    const auto at = text.find(marker);
    return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(text.substr(at + marker.size())));
  }

  // The exit status, or -1 when it didn't end within `limit` (it is then killed).
  // The bound is generous: under the address checker a start and the leak scan
  // at exit take seconds each on a busy machine.
  int wait_exit(std::chrono::milliseconds limit = 60s) {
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

// The time of day, in seconds, of each log line holding `part` (lines start
// "2026-12-27T20:19:55.477024Z").
std::vector<double> seconds_of_lines(const std::string& text, std::string_view part) {
  std::vector<double> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(part) == std::string::npos || line.size() < 26 || line[10] != 'T') continue;
    out.push_back(std::stoi(line.substr(11, 2)) * 3600.0 + std::stoi(line.substr(14, 2)) * 60.0 +
                  std::stod(line.substr(17, 9)));
  }
  return out;
}

// A bound, not a speed: on a machine busy with builds the web view's processes
// can take most of a minute to draw their first page.
template <class F>
bool eventually(F f, std::chrono::milliseconds limit = 60s) {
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
  testing::SessionBus bus;  // the test's own, ended with it
  TempFolder home;
  Program first(home.path(), x.name(), {}, bus.address());
  ASSERT_TRUE(first.wait_for_log("the local server listens")) << first.log();
  EXPECT_TRUE(std::filesystem::exists(home.path() / "running.json"));
  if (!eventually([&] { return x.app_page_shown(); })) {
    std::filesystem::create_directories(CORVALITH_SCREENS);
    const std::string shot = std::string(CORVALITH_SCREENS) + "/window-app-not-shown.png";
    (void)x.save_screenshot(shot);
    FAIL() << "the window never showed /app/; the screen: " << shot << "\nthe log:\n" << first.log();
  }
  EXPECT_TRUE(x.window_shown("Corvalith"));
  // Its name and class are the desktop entry's StartupWMClass, so the desktop
  // groups the window under the entry.
  EXPECT_EQ(x.window_class("Corvalith"), "com.vuzururazazevo.corvalith/com.vuzururazazevo.corvalith");
  // The window carries the program's icon at every size it is built in.
  EXPECT_EQ(x.window_icon_sizes("Corvalith"), (std::vector<unsigned long>{16, 24, 32, 48, 64, 128, 256}));
  // The home page's picture, once it is drawn and the screen has settled, is
  // kept beside the interface's screenshots.
  if (!eventually([&] { return x.home_page_shown(); })) {
    std::filesystem::create_directories(CORVALITH_SCREENS);
    const std::string shot = std::string(CORVALITH_SCREENS) + "/window-home-not-drawn.png";
    (void)x.save_screenshot(shot);
    ADD_FAILURE() << "the window never drew the home page; the screen: " << shot << "\nthe log:\n" << first.log();
  }
  int w = 0;
  int h = 0;
  (void)eventually([&, last = x.screenshot(w, h)]() mutable {
    auto now = x.screenshot(w, h);
    const bool settled = now == last;
    last = std::move(now);
    return settled;
  });
  std::filesystem::create_directories(CORVALITH_SCREENS);
  EXPECT_TRUE(x.save_screenshot(std::string(CORVALITH_SCREENS) + "/window-home.png"));
  // Links of the scheme are the program's, and it is their default handler.
  const std::string entry =
      store::testing::read_all(home.path() / "share/applications/com.vuzururazazevo.corvalith.desktop");
  EXPECT_NE(entry.find("MimeType=x-scheme-handler/corvalith;"), std::string::npos);
  // A run from the build folder names its icon by path, the desktop doesn't search there.
  EXPECT_NE(entry.find("\nIcon=" CORVALITH_BUILD_DIR "/share/icons/hicolor/scalable/apps/com.vuzururazazevo.corvalith.svg\n"),
            std::string::npos)
      << entry;
  EXPECT_NE(store::testing::read_all(home.path() / "config/mimeapps.list")
                .find("x-scheme-handler/corvalith=com.vuzururazazevo.corvalith.desktop"),
            std::string::npos);

  // The same link twice within 2 s reaches the page once; both starts end at
  // once. They start together, so on a busy machine too they mostly hand over
  // within 2 s of each other; the count follows from when they did.
  {
    Program second(home.path(), x.name(), {"corvalith://store/install?id=7"}, bus.address());
    Program third(home.path(), x.name(), {"corvalith://store/install?id=7"}, bus.address());
    EXPECT_EQ(second.wait_exit(), 0) << store::testing::read_all(home.path() / "stderr");
    EXPECT_EQ(third.wait_exit(), 0) << store::testing::read_all(home.path() / "stderr");
  }
  ASSERT_TRUE(first.wait_for_log("a deep link was handed to the page"));
  std::this_thread::sleep_for(200ms);
  const auto handed = seconds_of_lines(first.log(), "handed the start to the running Corvalith");
  ASSERT_EQ(handed.size(), 2U);
  const double apart = std::abs(handed[1] - handed[0]);
  const auto delivered = count_of(first.log(), "a deep link was handed to the page");
  if (apart < 1.5) {
    EXPECT_EQ(delivered, 1U) << apart << " s apart";
  } else if (apart > 2.5) {
    EXPECT_EQ(delivered, 2U) << apart << " s apart";
  }

  first.signal(SIGTERM);
  EXPECT_EQ(first.wait_exit(), 0);
  const std::string log = first.log();
  const auto asked = log.find(" INFO corvalith: asked to quit by a signal signal=SIGTERM");
  const auto quitting = log.find(" INFO corvalith: Corvalith quitting");
  const auto closed = log.find(" INFO corvalith: the Studio closed");
  ASSERT_NE(asked, std::string::npos) << log;
  EXPECT_LT(asked, quitting);
  EXPECT_LT(quitting, closed);
  EXPECT_NE(closed, std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "running.json"));  // a clean quit
  // The window's size and place are remembered for the next start.
  EXPECT_NE(store::testing::read_all(home.path() / "window-state.json").find("\"width\":1240,\"height\":800"),
            std::string::npos);
  // The web view's data and cache are in the data folder too: beside it, only
  // the desktop's own entries (the link handler), the keyring of the secret
  // service the test's bus started, and the graphics driver's cache.
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "webview"));
  const std::set<std::string> allowed = {"share/applications", "share/keyrings", "config/mimeapps.list",
                                         "cache/mesa_shader_cache"};
  for (const char* xdg : {"share", "config", "cache"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(home.path() / xdg, ec)) {
      const std::string made = std::string(xdg) + "/" + entry.path().filename().string();
      EXPECT_TRUE(allowed.contains(made)) << made;
    }
  }
}

TEST(Program, AfterAKillTheNextStartIsInSafeModeTheShortcutShowsTheWindowAndTwoSignalsAtOnceQuitCleanly) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  testing::SessionBus bus;  // the test's own, ended with it
  TempFolder home;
  {
    Program killed(home.path(), x.name(), {"--minimized"}, bus.address());
    ASSERT_TRUE(killed.wait_for_log("the local server listens")) << killed.log();
    killed.signal(SIGKILL);
    EXPECT_EQ(killed.wait_exit(), 128 + SIGKILL);
  }
  Program next(home.path(), x.name(), {"--minimized"}, bus.address());
  ASSERT_TRUE(next.wait_for_log("the local server listens")) << next.log();
  EXPECT_NE(next.log().find(" WARN corvalith: Safe Mode active at launch: VST plugins and third-party plugins held "
                            "off safe_mode=false"),
            std::string::npos)
      << next.log();

  // Hidden at start; the show-window shortcut brings it up.
  EXPECT_FALSE(x.window_shown("Corvalith"));
  ASSERT_TRUE(eventually([&] {
    x.press_chord({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_f});
    return x.window_shown("Corvalith");
  }));

  // One Ctrl+C reaching the program itself and through its group: one request.
  next.signal(SIGINT);
  next.signal(SIGTERM);
  EXPECT_EQ(next.wait_exit(), 0);
  EXPECT_EQ(next.log().find("asked again while quitting"), std::string::npos);
  EXPECT_NE(next.log().find("the Studio closed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "running.json"));  // the clean quit ran
}

TEST(Program, WithoutATrayClosingTheWindowAsksWhetherToQuit) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  testing::SessionBus bus;  // nothing on it shows tray items
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed; scripts/install-deps installs it";
  TempFolder home;
  Program p(home.path(), x.name(), {}, bus.address());
  ASSERT_TRUE(eventually([&] { return x.window_shown("Corvalith"); })) << p.log();
  EXPECT_NE(p.log().find(" WARN corvalith: the desktop shows no tray: closing the window asks whether to quit "
                         "reason=no StatusNotifier host on the session bus (org.kde.StatusNotifierWatcher)"),
            std::string::npos)
      << p.log();
  ASSERT_TRUE(x.close_window("Corvalith"));
  ASSERT_TRUE(eventually([&] { return x.window_shown(kCloseQuestionTitle); })) << p.log();
  EXPECT_NE(p.log().find("the window can't go to the tray: asking whether to quit"), std::string::npos);
  EXPECT_TRUE(x.window_shown("Corvalith")) << "the window stays while the question is open";
  // Closing the question keeps the program running, minimized.
  ASSERT_TRUE(x.close_window(kCloseQuestionTitle));
  EXPECT_TRUE(p.wait_for_log("the window was minimized: there is no tray to keep it in", 5s));
  EXPECT_EQ(p.wait_exit(200ms), -1) << "still running";
  p.signal(SIGTERM);
  EXPECT_EQ(p.wait_exit(), 0);
}

TEST(Program, WithATrayClosingTheWindowHidesItAndTheTrayItemShowsTheIcon) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  testing::SessionBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed; scripts/install-deps installs it";
  ASSERT_TRUE(bus.start_watcher());
  TempFolder home;
  Program p(home.path(), x.name(), {}, bus.address());
  ASSERT_TRUE(eventually([&] { return x.window_shown("Corvalith"); })) << p.log();
  ASSERT_TRUE(eventually([&] { return !bus.items().empty(); })) << "the tray item registers";
  EXPECT_EQ(bus.item_property("IconName"), "com.vuzururazazevo.corvalith");
  EXPECT_EQ(bus.item_property("IconThemePath"), CORVALITH_BUILD_DIR "/share/icons");
  ASSERT_TRUE(x.close_window("Corvalith"));
  EXPECT_TRUE(eventually([&] { return !x.window_shown("Corvalith"); }));
  EXPECT_FALSE(x.window_shown(kCloseQuestionTitle));
  EXPECT_EQ(p.log().find("no tray"), std::string::npos) << p.log();
  p.signal(SIGTERM);
  EXPECT_EQ(p.wait_exit(), 0);
}

// A request on a connection kept open; the connection's descriptor, or -1.
int held_connection(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string request = "GET /app/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  char answer[12] = {};
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()) ||
      ::recv(fd, answer, sizeof answer, MSG_WAITALL) != sizeof answer || std::string_view(answer, 12) != "HTTP/1.1 200") {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Every process started under `pid`, children first.
std::vector<pid_t> descendants(pid_t pid) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream children(store::testing::read_all(task.path() / "children"));
    for (pid_t child; children >> child;) {
      out.push_back(child);
      for (pid_t below : descendants(child)) out.push_back(below);
    }
  }
  return out;
}

std::string process_name(pid_t pid) {
  std::string name = store::testing::read_all("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

TEST(Program, ItsChildProcessesHoldNoneOfItsSocketsPipesOrFiles) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  testing::SessionBus bus;  // the test's own, ended with it
  TempFolder home;
  Program p(home.path(), x.name(), {"--minimized"}, bus.address());
  ASSERT_TRUE(p.wait_for_log("the local server listens")) << p.log();
  // A connection accepted and held before the web view's processes start.
  const int connection = held_connection(p.port());
  ASSERT_GE(connection, 0);
  {
    Program second(home.path(), x.name(), {}, bus.address());  // brings the window up
    EXPECT_EQ(second.wait_exit(), 0);
  }
  if (!eventually([&] { return x.app_page_shown(); })) {
    std::filesystem::create_directories(CORVALITH_SCREENS);
    const std::string shot = std::string(CORVALITH_SCREENS) + "/window-handed-over-not-shown.png";
    (void)x.save_screenshot(shot);
    FAIL() << "the window never showed /app/; the screen: " << shot << "\nthe log:\n" << p.log();
  }

  // What the program holds that a child could use: sockets, pipes, files. The
  // web view shares memory with its processes on purpose.
  auto shareable = [](const base::testing::OpenDescriptor& d) {
    return d.fd > 2 && (d.type == S_IFSOCK || d.type == S_IFIFO || d.type == S_IFREG) && !d.target.starts_with("/memfd:");
  };
  std::set<std::pair<dev_t, ino_t>> held;
  for (const auto& d : base::testing::open_descriptors(p.pid())) {
    if (shareable(d)) held.insert({d.device, d.inode});
  }
  const auto children = descendants(p.pid());
  ASSERT_FALSE(children.empty()) << "the web view runs in processes of its own";
  for (const pid_t child : children) {
    for (const auto& d : base::testing::open_descriptors(child)) {
      if (shareable(d) && held.contains({d.device, d.inode})) {
        ADD_FAILURE() << process_name(child) << " holds the program's " << d.target << " as " << d.fd;
      }
    }
  }
  ::close(connection);
}

TEST(Program, HelpVersionAndMistakesNeedNoDisplayAndTouchNoData) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string_view out_starts;
    std::string_view err_starts;
  };
  const Case kCases[] = {
      {{"--help"}, 0, "Usage:\n  corvalith [OPTION", ""},
      {{"--version"}, 0, "Corvalith ", ""},
      {{"--bogus"}, 2, "", "corvalith: Unknown option --bogus\nUsage:"},
  };
  for (const auto& c : kCases) {
    TempFolder home;
    Program p(home.path(), "", c.args);
    EXPECT_EQ(p.wait_exit(), c.status) << c.args[0];
    EXPECT_TRUE(store::testing::read_all(home.path() / "stdout").starts_with(c.out_starts)) << c.args[0];
    EXPECT_TRUE(store::testing::read_all(home.path() / "stderr").starts_with(c.err_starts)) << c.args[0];
    // Only what the test made itself is there: no database, log or backup.
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
      const auto name = entry.path().filename().string();
      EXPECT_TRUE(name == "run" || name == "stdout" || name == "stderr") << c.args[0] << " made " << name;
    }
  }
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
