// Tests only: an Xvfb of the test's own, on a display it picks.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status...) come after every header of ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvalith::ziroraraz::testing {

struct XvfbOptions {
  std::string screen = "640x480x24";  // as Xvfb's -screen takes it
  bool black_root = false;
  bool as_display = false;  // also this process's DISPLAY, for code that opens its own connection
  bool damage = true;       // false: the server sends no damage reports, as some servers don't
};

class Xvfb {
 public:
  explicit Xvfb(const XvfbOptions& options = {}) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<const char*> args = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", options.screen.c_str()};
    if (options.black_root) args.push_back("-br");
    if (!options.damage) {
      args.push_back("-extension");
      args.push_back("DAMAGE");
    }
    args.push_back("-nolisten");
    args.push_back("tcp");
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // A test that dies without its destructors must not leave the server
      // running: it would hold the test runner's output open for ever.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(fds[0]);
      execvp("Xvfb", const_cast<char* const*>(args.data()));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number.push_back(ch);
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    if (options.as_display) setenv("DISPLAY", name_.c_str(), 1);
    display_ = XOpenDisplay(name_.c_str());
  }
  ~Xvfb() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  Display* display() const { return display_; }
  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  Display* display_ = nullptr;
  std::string name_;
};

}  // namespace corvalith::ziroraraz::testing
