// Tests only: an Xvfb of our own on a display it picks, and what the tests
// read back from it (the screen's pixels, the windows shown) or do to it
// (key presses through XTest).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status...) come after every header of ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace corvalith::desktop::testing {

class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number.push_back(ch);
    close(fds[0]);
    if (!number.empty()) {
      name_ = ":" + number;
      display_ = XOpenDisplay(name_.c_str());
    }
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

  // The screen as RGB triples, row by row.
  std::vector<std::array<std::uint8_t, 3>> screenshot(int& width, int& height) const {
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes a;
    XGetWindowAttributes(display_, root, &a);
    width = a.width;
    height = a.height;
    std::vector<std::array<std::uint8_t, 3>> out;
    XImage* img = XGetImage(display_, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return out;
    out.reserve(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        out.push_back({static_cast<std::uint8_t>((p >> 16) & 0xff), static_cast<std::uint8_t>((p >> 8) & 0xff),
                       static_cast<std::uint8_t>(p & 0xff)});
      }
    }
    XDestroyImage(img);
    return out;
  }

  // Whether a mapped top-level window has this title.
  bool window_shown(const std::string& title) const {
    Window root_return;
    Window parent;
    Window* children = nullptr;
    unsigned n = 0;
    bool found = false;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &n) == 0) return false;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      char* name = nullptr;
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
          XFetchName(display_, children[i], &name) && name != nullptr) {
        found = title == name;
      }
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }

  // Presses the keys in order and lets them go in reverse.
  void press_chord(const std::vector<KeySym>& keys) const {
    for (KeySym k : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, k), True, CurrentTime);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *it), False, CurrentTime);
    }
    XSync(display_, False);
  }

 private:
  pid_t pid_ = -1;
  Display* display_ = nullptr;
  std::string name_;
};

}  // namespace corvalith::desktop::testing
