// Tests only: an Xvfb of the test's own for window tests, on a display it picks.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvalith::ziroraraz::testing {

// Runs an Xvfb child process and keeps a connection to it for the object's lifetime. The
// constructor blocks until the server writes its display number to the pipe or the pipe closes. If
// anything fails on the way, display() is null, so test it first.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // With this end left open, the read below would never end if the child died.
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number.push_back(ch);
    close(fds[0]);
    if (!number.empty()) display_ = XOpenDisplay((":" + number).c_str());
  }
  ~Xvfb() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Display* display() const { return display_; }

 private:
  pid_t pid_ = -1;
  Display* display_ = nullptr;
};

}  // namespace corvalith::ziroraraz::testing
