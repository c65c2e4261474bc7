// Tests only: a screen of the test's own to capture, with windows painted on it, and
// the wait for a capture's first picture.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ziroraraz/source/picture_feed.hpp"

// After our own headers: Xlib's macros (None, Bool) would rename their names.
#include "ziroraraz/testing/xvfb.hpp"

namespace corvalith::ziroraraz::testing {

// An Xvfb of our own with a black root, made the display of this test process, with
// painted windows on it.
class PaintedScreen {
 public:
  explicit PaintedScreen(bool damage = true)
      : server_({.screen = "320x240x24", .black_root = true, .as_display = true, .damage = damage}) {}
  Display* d() const { return server_.display(); }

  void paint(Window win, unsigned long rgb) {
    XSetWindowBackground(d(), win, rgb);
    XClearWindow(d(), win);
    XSync(d(), False);
  }

  Window window(int x, int y, unsigned w, unsigned h, unsigned long rgb, const char* title) {
    const Window win = XCreateSimpleWindow(d(), DefaultRootWindow(d()), x, y, w, h, 0, 0, rgb);
    XStoreName(d(), win, title);
    XClassHint hint{const_cast<char*>("painter"), const_cast<char*>("Painter")};
    XSetClassHint(d(), win, &hint);
    XMapWindow(d(), win);
    XSync(d(), False);
    return win;
  }

 private:
  Xvfb server_;
};

inline ScreenPicture wait_picture(PictureFeed& feed) {
  for (int i = 0; i < 300; ++i) {
    if (auto p = feed.take_picture(0)) return std::get<ScreenPicture>(*p);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "no picture came";
  return {};
}

}  // namespace corvalith::ziroraraz::testing
